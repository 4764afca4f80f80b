/*
 * Parses a flat XML document in one forward pass, without going back over text already accepted. A
 * Reader holds the text and a position that its methods move on as they match. readSimpleXml
 * drives it through the optional declaration, the root's start tag, the self-closing children and
 * the closing tag, and then insists that only space is left. The first mismatch ends the pass with
 * false, and the document may then be partly filled, so callers must test the result before using
 * it.
 */
#include "processor/SimpleXml.h"

namespace
{
class Reader
{
public:
    explicit Reader (std::string_view textToRead) : text (textToRead) {}

    bool atEnd() const { return position >= text.size(); }
    // Past the end this gives '\0', which is no space, name character or quote, so callers fail
    // there without an end test of their own.
    char peek (size_t ahead = 0) const { return position + ahead < text.size() ? text[position + ahead] : '\0'; }

    void skipSpace()
    {
        while (! atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++position;
    }

    bool consume (std::string_view expected)
    {
        // The position never passes the end of the text, where substr would throw. On a mismatch
        // nothing moves, so a caller can go on to try another token.
        if (text.substr (position, expected.size()) != expected)
            return false;
        position += expected.size();
        return true;
    }

    // Skips the declaration "<?xml ... ?>" if there is one.
    bool skipDeclaration()
    {
        skipSpace();
        if (! consume ("<?"))
            return true;
        const auto end = text.find ("?>", position);
        if (end == std::string_view::npos)
            return false;
        position = end + 2;
        return true;
    }

    bool readName (std::string& name)
    {
        const size_t start = position;
        // The second argument is true only for the first character, which may not be a digit, '-'
        // or '.'.
        while (! atEnd() && isNameCharacter (peek(), position == start))
            ++position;
        name.assign (text.substr (start, position - start));
        return ! name.empty();
    }

    // Reads "<tag a="1" b='2'" up to and including ">" or "/>".
    bool readStartTag (SimpleXmlElement& element, bool& selfClosing)
    {
        if (! consume ("<") || ! readName (element.tag))
            return false;
        for (;;)
        {
            // Noted before the space is skipped, because an attribute must be set off by space:
            // a="1"b="2" is refused.
            const bool spaced = isSpace (peek());
            skipSpace();
            if (consume ("/>") || consume (">"))
            {
                // Both endings leave the position just past '>'. Two back is '/' only for "/>";
                // before a plain '>' stands a name character, a space or a closing quote.
                selfClosing = text[position - 2] == '/';
                return true;
            }

            std::string name, value;
            if (! spaced || ! readName (name))
                return false;
            skipSpace();
            if (! consume ("="))
                return false;
            skipSpace();
            const char quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            ++position;
            // Only the same kind of quote ends the value, so the other kind may stand inside it.
            const auto end = text.find (quote, position);
            if (end == std::string_view::npos)
                return false;
            value.assign (text.substr (position, end - position));
            if (value.find ('<') != std::string::npos)
                return false;
            position = end + 1;
            element.attributes.emplace_back (std::move (name), std::move (value));
        }
    }

private:
    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isNameCharacter (char c, bool first)
    {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        return letter || (! first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
    }

    std::string_view text;
    size_t position = 0;
};
} // namespace

const std::string* SimpleXmlElement::attribute (std::string_view name) const
{
    // If a name is repeated, the first one wins. The pointer refers into this element and lasts
    // only while its attributes stay unchanged.
    for (const auto& [key, value] : attributes)
        if (key == name)
            return &value;
    return nullptr;
}

bool readSimpleXml (std::string_view text, SimpleXmlDocument& document)
{
    // A C string's terminator ends the document.
    text = text.substr (0, text.find ('\0'));
    document = {};
    Reader reader (text);
    bool selfClosing = false;
    if (! reader.skipDeclaration())
        return false;
    reader.skipSpace();
    if (! reader.readStartTag (document.root, selfClosing))
        return false;

    // A self-closing root has no children and no closing tag to look for. Each round reads one
    // child, leaves the loop or fails, so it ends.
    while (! selfClosing)
    {
        reader.skipSpace();
        if (reader.consume ("</"))
        {
            std::string closing;
            if (! reader.readName (closing) || closing != document.root.tag)
                return false;
            reader.skipSpace();
            if (! reader.consume (">"))
                return false;
            break;
        }

        SimpleXmlElement child;
        bool childClosed = false;
        // A child that is not self-closing is refused, and so is text between children, since a
        // start tag must begin with '<'.
        if (! reader.readStartTag (child, childClosed) || ! childClosed)
            return false;
        document.children.push_back (std::move (child));
    }

    reader.skipSpace();
    return reader.atEnd();
}
