#pragma once

#include "description.h"

#include <vector>

// The elements and attributes of one message as a sample shows them, built from the schema:
// sequence and all in order, a choice's first branch, one item of a list, optional parts
// included, an extension's base first, required attributes, and a type that contains itself
// cut at its second appearance on the path.
struct SampleAttribute {
    int name = 0;
    int ns = 0;
    int value = -1; // a fixed value (pool id); -1 is a parameter
    int next = -1;
};

struct SampleElement {
    int name = 0;
    int ns = 0;
    bool leaf = false; // holds a parameter
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;
    int firstAttribute = -1;
    int lastAttribute = -1;
};

class SampleTree {
public:
    explicit SampleTree(const Description& description) : m_d(description) {}

    // Each adds one element below parent (-1: a top element) and returns it. Throw a Failure
    // for a reference to what is not defined, or a name that XML cannot carry.
    int addGlobalElement(QualifiedName name, int parent);
    int addTypedElement(int name, int ns, QualifiedName type, int parent);
    int addElement(int name, int ns, int parent);
    void addFixedAttribute(int element, int name, int ns, int value);

    const std::vector<SampleElement>& elements() const { return m_elements; }
    const std::vector<SampleAttribute>& attributes() const { return m_attributes; }
    const std::vector<int>& tops() const { return m_tops; }
    // Whether the bounds of size cut the sample short.
    bool cut() const { return m_cut; }

    // The most elements a sample holds and the deepest it nests: samples stay small enough to
    // read and to write in a few milliseconds, whatever the schema.
    static constexpr int maxElements = 5000;
    static constexpr int maxDepth = 64;
    static constexpr int maxPath = 256;
    static constexpr long maxWork = 200000;

private:
    void element(int node, int parent, int depth);
    void typeContent(QualifiedName type, int element, int depth);
    void complexType(int node, int element, int depth);
    void content(int node, int element, int depth);
    void particle(int node, int element, int depth);
    void extension(int node, int element, int depth);
    void attribute(int node, int element);
    void attributeGroup(int node, int element, int depth);
    void group(int node, int element, int depth);
    void array(int node, int element, int depth);
    bool enter(int node);
    void leave() { m_path.pop_back(); }
    bool spend();
    int newElement(int name, int ns, int parent);
    void checkName(int name) const;
    bool builtIn(QualifiedName type) const;

    const Description& m_d;
    std::vector<SampleElement> m_elements;
    std::vector<SampleAttribute> m_attributes;
    std::vector<int> m_tops;
    std::vector<int> m_path;
    std::vector<int> m_depths;
    long m_work = 0;
    bool m_cut = false;
};
