/*
 * Walks the schema nodes of a Description and builds a flat sample from them: elements and
 * attributes sit in two vectors and are linked by index, with -1 as the end of a list. element()
 * adds an element and resolves its type, content() and particle() go through the type's parts, and
 * each child element leads back to element(). Definitions being expanded are kept on m_path, which
 * stops recursion, while m_work, the element count and the depth bound the size. Names and
 * namespaces are ids in the description's string pool, with 0 for no namespace.
 */
#include "sample_tree.h"

#include "namespaces.h"
#include "wsdl_errors.h"

#include <algorithm>
#include <libxml/tree.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void undefined(const Description& d, const QString& what, QualifiedName name)
{
    throw Failure{WsdlError::Undefined, u"The %1 %2 is not defined"_s.arg(what, d.nameText(name))};
}

} // namespace

// Names are later written into the XML unescaped, so they are checked here. xmlValidateNCName
// returns 0 for a valid name; its second argument of 0 refuses blanks around it, and a colon as in
// "a:b" fails too.
void SampleTree::checkName(int name) const
{
    const std::string& text = m_d.strings.utf8(name);
    if (text.empty() || xmlValidateNCName(reinterpret_cast<const xmlChar*>(text.c_str()), 0) != 0) {
        throw Failure{
            WsdlError::InvalidName,
            u"\"%1\" cannot be the name of an element or attribute"_s.arg(m_d.strings.text(name))};
    }
}

bool SampleTree::builtIn(QualifiedName type) const
{
    // An unqualified type is never built in, even if it is called "string".
    if (type.ns <= 0) {
        return false;
    }
    const std::string& ns = m_d.strings.utf8(type.ns);
    // The namespace alone decides; the local name is not looked up.
    return Namespaces::isSchema(ns) || ns == Namespaces::soapEncoding;
}

// Counts steps rather than elements, because groups that refer to each other twice at 30 levels
// would mean about a billion visits without adding one element. m_work is never given back, so
// once it is used up every later call fails too and the walk unwinds. The limit on the path bounds
// the recursion.
bool SampleTree::spend()
{
    if (++m_work > maxWork || m_path.size() >= std::size_t(maxPath)) {
        m_cut = true;
        return false;
    }
    return true;
}

// Only a true result pushes, so leave() must follow true and not false. A type Node with an
// element next of type Node gives one next without content; m_cut stays false, since no bound of
// size was met. The same definition used twice side by side is expanded both times.
bool SampleTree::enter(int node)
{
    // Cut at the second appearance on the path: the element stays, its content does not.
    if (std::find(m_path.begin(), m_path.end(), node) != m_path.end()) {
        return false;
    }
    m_path.push_back(node);
    return true;
}

int SampleTree::newElement(int name, int ns, int parent)
{
    checkName(name);
    m_elements.push_back({name, ns});
    const int index = int(m_elements.size()) - 1;
    if (parent < 0) {
        m_tops.push_back(index);
    } else {
        // Taken after the push_back, which may move the elements and would leave an earlier
        // reference dangling.
        SampleElement& p = m_elements[std::size_t(parent)];
        if (p.lastChild < 0) {
            p.firstChild = index;
        } else {
            m_elements[std::size_t(p.lastChild)].nextSibling = index;
        }
        p.lastChild = index;
    }
    return index;
}

int SampleTree::addElement(int name, int ns, int parent)
{
    return newElement(name, ns, parent);
}

void SampleTree::addFixedAttribute(int element, int name, int ns, int value)
{
    m_attributes.push_back({name, ns, value});
    const int index = int(m_attributes.size()) - 1;
    SampleElement& e = m_elements[std::size_t(element)];
    if (e.lastAttribute < 0) {
        e.firstAttribute = index;
    } else {
        m_attributes[std::size_t(e.lastAttribute)].next = index;
    }
    e.lastAttribute = index;
}

// Returns -1 when nothing was added, because the element is prohibited or a bound was met.
int SampleTree::addGlobalElement(QualifiedName name, int parent)
{
    const int node = m_d.lookup(Symbol::Element, name);
    if (node < 0) {
        undefined(m_d, u"element"_s, name);
    }
    const std::size_t before = m_elements.size();
    element(node, parent, parent < 0 ? 0 : 1);
    // A parent is appended before its content, so the first new index is the element itself,
    // however many followed and through however many references it was reached.
    return m_elements.size() > before ? int(before) : -1;
}

int SampleTree::addTypedElement(int name, int ns, QualifiedName type, int parent)
{
    const int index = newElement(name, ns, parent);
    typeContent(type, index, 1);
    return index;
}

void SampleTree::element(int node, int parent, int depth)
{
    const SchemaNode& n = m_d.nodes[std::size_t(node)];
    if (n.prohibited || !spend()) {
        return;
    }
    if (n.ref.local != 0) {
        const int global = m_d.lookup(Symbol::Element, n.ref);
        if (global < 0) {
            undefined(m_d, u"element"_s, n.ref);
        }
        // The key is negative to keep it apart from the node indexes that complexType() and the
        // groups push: node 0 gives -2, node 5 gives -7.
        if (enter(-2 - node)) { // an element that refers to itself, directly or not
            element(global, parent, depth);
            leave();
        }
        return;
    }
    if (int(m_elements.size()) >= maxElements) {
        m_cut = true;
        return;
    }
    const SchemaInfo& schema = m_d.schemas[std::size_t(n.schema)];
    // Global elements are always in the target namespace; a local one follows its own form, and
    // the schema's default only when it has none.
    const bool qualified = n.global || n.form == Form::Qualified ||
                           (n.form == Form::Unset && schema.elementsQualified);
    const int index = newElement(n.name, qualified ? schema.targetNamespace : 0, parent);
    // Tested after the element is added: one at depth 64 stays in the sample, without content.
    if (depth >= maxDepth) {
        m_cut = true;
        return;
    }
    if (n.type.local != 0) {
        typeContent(n.type, index, depth);
        return;
    }
    for (int child = n.firstChild; child >= 0; child = m_d.nodes[std::size_t(child)].nextSibling) {
        const SchemaNode& c = m_d.nodes[std::size_t(child)];
        if (c.kind == SchemaKind::ComplexType) {
            complexType(child, index, depth);
            return;
        }
        if (c.kind == SchemaKind::SimpleType) {
            break;
        }
    }
    // A simple type, or no type at all (any content): one parameter.
    m_elements[std::size_t(index)].leaf = true;
}

void SampleTree::typeContent(QualifiedName type, int element, int depth)
{
    // Must come before the lookup, which would report a built-in type as undefined if the
    // description has no node for it.
    if (builtIn(type)) {
        m_elements[std::size_t(element)].leaf = true;
        return;
    }
    const int node = m_d.lookup(Symbol::Type, type);
    if (node < 0) {
        undefined(m_d, u"type"_s, type);
    }
    if (m_d.nodes[std::size_t(node)].kind == SchemaKind::SimpleType) {
        m_elements[std::size_t(element)].leaf = true;
        return;
    }
    complexType(node, element, depth);
}

void SampleTree::complexType(int node, int element, int depth)
{
    if (!enter(node)) {
        return;
    }
    content(node, element, depth);
    leave();
}

void SampleTree::content(int node, int element, int depth)
{
    for (int child = m_d.nodes[std::size_t(node)].firstChild; child >= 0;
         child = m_d.nodes[std::size_t(child)].nextSibling) {
        // Each child costs a step, also those that add no element, such as optional attributes.
        if (!spend()) {
            return;
        }
        particle(child, element, depth);
    }
}

void SampleTree::particle(int child, int element, int depth)
{
    const SchemaNode& c = m_d.nodes[std::size_t(child)];
    switch (c.kind) {
    case SchemaKind::Element:
        // Only a child element goes one level deeper; groups, sequences and extensions add to the
        // same element and keep its depth.
        this->element(child, element, depth + 1);
        return;
    case SchemaKind::Attribute:
        attribute(child, element);
        return;
    case SchemaKind::AttributeGroup:
        attributeGroup(child, element, depth);
        return;
    case SchemaKind::Group:
        group(child, element, depth);
        return;
    case SchemaKind::Sequence:
    case SchemaKind::ComplexContent:
        content(child, element, depth);
        return;
    case SchemaKind::Choice:
        // The first branch that may occur.
        for (int branch = c.firstChild; branch >= 0;
             branch = m_d.nodes[std::size_t(branch)].nextSibling) {
            // The first branch that is not prohibited settles the choice, even if it turns out to
            // add nothing.
            if (!m_d.nodes[std::size_t(branch)].prohibited) {
                particle(branch, element, depth);
                return;
            }
        }
        return;
    case SchemaKind::SimpleContent:
        // The text is the parameter; the walk that follows collects the attributes declared on it.
        m_elements[std::size_t(element)].leaf = true;
        content(child, element, depth);
        return;
    case SchemaKind::Extension:
        extension(child, element, depth);
        return;
    case SchemaKind::Restriction:
        // Other restrictions are walked without their base, since a restriction repeats the
        // particles it keeps.
        if (c.type.ns > 0 && m_d.strings.utf8(c.type.ns) == Namespaces::soapEncoding &&
            m_d.strings.utf8(c.type.local) == "Array") {
            array(child, element, depth);
        } else {
            content(child, element, depth);
        }
        return;
    case SchemaKind::ComplexType:
    case SchemaKind::SimpleType:
        return;
    }
}

void SampleTree::extension(int node, int element, int depth)
{
    // The base's content first, then the extension's own.
    const SchemaNode& n = m_d.nodes[std::size_t(node)];
    if (n.type.local != 0) {
        if (builtIn(n.type)) {
            m_elements[std::size_t(element)].leaf = true;
        } else {
            const int base = m_d.lookup(Symbol::Type, n.type);
            if (base < 0) {
                undefined(m_d, u"type"_s, n.type);
            }
            if (m_d.nodes[std::size_t(base)].kind == SchemaKind::SimpleType) {
                m_elements[std::size_t(element)].leaf = true;
            } else {
                // The base goes through complexType(), so a type that extends itself, directly or
                // not, is cut there.
                complexType(base, element, depth);
            }
        }
    }
    content(node, element, depth);
}

void SampleTree::array(int node, int element, int depth)
{
    // An rpc/encoded array: its particles if it has any, else one item of its arrayType.
    const std::size_t before = m_elements.size();
    content(node, element, depth);
    // Only elements count here: attributes added by content() do not keep the item from being
    // added.
    if (m_elements.size() > before) {
        return;
    }
    for (int child = m_d.nodes[std::size_t(node)].firstChild; child >= 0;
         child = m_d.nodes[std::size_t(child)].nextSibling) {
        const SchemaNode& c = m_d.nodes[std::size_t(child)];
        // The first attribute with both a reference and a type gives the item's type. With an item
        // of type int, the array holds one unqualified leaf called item.
        if (c.kind == SchemaKind::Attribute && c.ref.local != 0 && c.type.local != 0) {
            // Unlike element(), this tests the bounds before adding, so no empty item is left at
            // the limit.
            if (depth + 1 >= maxDepth || int(m_elements.size()) >= maxElements) {
                m_cut = true;
                return;
            }
            const int item = newElement(m_d.strings.find("item"), 0, element); // kept by the loader
            typeContent(c.type, item, depth + 1);
            return;
        }
    }
}

void SampleTree::attribute(int node, int element)
{
    const SchemaNode& n = m_d.nodes[std::size_t(node)];
    // Optional attributes are left out, although optional elements are shown.
    if (!n.required || n.prohibited) {
        return;
    }
    int name = n.name;
    int ns = 0;
    if (n.ref.local != 0) {
        const int global = m_d.lookup(Symbol::Attribute, n.ref);
        if (global < 0) {
            undefined(m_d, u"attribute"_s, n.ref);
        }
        name = m_d.nodes[std::size_t(global)].name;
        // A referenced attribute is global and so takes the target namespace of the schema that
        // declares it, which may differ from the referring one.
        ns = m_d.schemas[std::size_t(m_d.nodes[std::size_t(global)].schema)].targetNamespace;
    } else {
        const SchemaInfo& schema = m_d.schemas[std::size_t(n.schema)];
        const bool qualified = n.global || n.form == Form::Qualified ||
                               (n.form == Form::Unset && schema.attributesQualified);
        ns = qualified ? schema.targetNamespace : 0;
    }
    checkName(name);
    SampleElement& e = m_elements[std::size_t(element)];
    // A base type, its extension and an attribute group may each declare the same attribute; the
    // first one stays.
    for (int a = e.firstAttribute; a >= 0; a = m_attributes[std::size_t(a)].next) {
        if (m_attributes[std::size_t(a)].name == name && m_attributes[std::size_t(a)].ns == ns) {
            return; // XML allows an attribute once
        }
    }
    addFixedAttribute(element, name, ns, -1);
}

void SampleTree::attributeGroup(int node, int element, int depth)
{
    const SchemaNode& n = m_d.nodes[std::size_t(node)];
    int target = node;
    if (n.ref.local != 0) {
        target = m_d.lookup(Symbol::AttributeGroup, n.ref);
        if (target < 0) {
            undefined(m_d, u"attribute group"_s, n.ref);
        }
    }
    // The definition is entered, not the reference, so a group that reaches itself through another
    // reference is still recognised.
    if (enter(target)) {
        content(target, element, depth);
        leave();
    }
}

void SampleTree::group(int node, int element, int depth)
{
    const SchemaNode& n = m_d.nodes[std::size_t(node)];
    if (n.prohibited) {
        return;
    }
    int target = node;
    if (n.ref.local != 0) {
        target = m_d.lookup(Symbol::Group, n.ref);
        if (target < 0) {
            undefined(m_d, u"group"_s, n.ref);
        }
    }
    if (enter(target)) {
        content(target, element, depth);
        leave();
    }
}
