<?php
// A SOAP 1.2 service of PHP's own SoapServer for the tests, without a WSDL: GetValue answers
// with its parameters, or with a fault for the id 0. PHP answers a SOAP 1.1 envelope in kind.
// Run by PHP's built-in server on 127.0.0.1.

class Values
{
    public function GetValue($id, $name)
    {
        if ($id === '0') {
            throw new SoapFault('Sender', "Value $id is not known");
        }
        // The result as its own element, as a document/literal service writes it.
        $text = htmlspecialchars("$name has $id", ENT_XML1);
        return new SoapVar("<GetValueResult>$text</GetValueResult>", XSD_ANYXML);
    }
}

$server = new SoapServer(null, ['uri' => 'urn:test', 'soap_version' => SOAP_1_2]);
$server->setClass('Values');
$server->handle();
