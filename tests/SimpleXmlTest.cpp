/*
 * Checks that readSimpleXml accepts a root element with at most one level of children that carry
 * only attributes, and refuses any other text it is given here.
 */
#include "processor/SimpleXml.h"

#include <gtest/gtest.h>

TEST (SimpleXmlTest, ReadsFlatDocuments)
{
    SimpleXmlDocument document;
    // The sample mixes both quote styles, both attribute orders and a space before the closing
    // slash. Failure ends the test because the lines below index into the result.
    ASSERT_TRUE (readSimpleXml (R"(<?xml version="1.0" encoding="UTF-8"?>

<Talvorine version="1.1.0">
  <PARAM id="Drift" value="0.5"/>
  <PARAM value='1' id="Harmonic" />
</Talvorine>
)",
                                document));
    EXPECT_EQ (document.root.tag, "Talvorine");
    ASSERT_NE (document.root.attribute ("version"), nullptr);
    EXPECT_EQ (*document.root.attribute ("version"), "1.1.0");
    ASSERT_EQ (document.children.size(), 2u);
    EXPECT_EQ (*document.children[1].attribute ("id"), "Harmonic");
    EXPECT_EQ (*document.children[1].attribute ("value"), "1");
    // A missing attribute gives null, which callers can tell apart from an empty value.
    EXPECT_EQ (document.children[0].attribute ("nothing"), nullptr);

    EXPECT_TRUE (readSimpleXml ("<PROPERTIES/>", document));
    // The explicit length of 15 covers seven characters, the zero and seven more. Without it the
    // view would end at the zero and the trailing text would never reach the reader.
    EXPECT_TRUE (readSimpleXml (std::string_view ("<A></A>\0garbage", 15), document)); // ends at the terminator
}

TEST (SimpleXmlTest, RefusesEverythingElse)
{
    // Each text breaks one rule, so a wrongly accepted one points to the check that let it
    // through.
    const char* refused[] = {
        "",
        "just text",
        "<Talvorine>",                              // never closed
        "<Talvorine><PARAM id=\"a\" value=\"1\"/>", // truncated
        "<Talvorine></Other>",                      // mismatched
        "<A><B><C/></B></A>",                       // nested
        "<A>text</A>",                              // text content
        "<A b=1/>",                                 // unquoted
        "<A b=\"1/>",                               // unterminated value
        "<A b=\"<\"/>",                             // markup in a value
        "<A b=\"1\"c=\"2\"/>",                      // attributes run together
        "<A/><B/>",                                 // two roots
        "<?xml version=\"1.0\"",                    // unterminated declaration
        "<1A/>",                                    // bad name
    };
    for (const auto* text : refused)
    {
        SimpleXmlDocument document;
        EXPECT_FALSE (readSimpleXml (text, document)) << text;
    }
}
