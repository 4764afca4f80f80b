#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reads the flat XML documents that this plug-in writes: an optional
// declaration, one root element with attributes, and children that are empty
// elements with attributes. Outside data goes through this strict, linear
// reader instead of a general XML parser, which can be made to loop or read
// past the end by a corrupt file. Anything else is refused whole.
struct SimpleXmlElement
{
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes; // raw text, entities left as written

    const std::string* attribute (std::string_view name) const;
};

struct SimpleXmlDocument
{
    SimpleXmlElement root;
    std::vector<SimpleXmlElement> children;
};

// False when the text is not such a document.
bool readSimpleXml (std::string_view text, SimpleXmlDocument& document);
