#include "SavedState.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace saved_state
{
namespace
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. JUCE's string
    // iterator decodes broken sequences leniently (an overlong form can turn into '<', and a
    // truncated one at the end can step over the terminating zero), so only valid text goes on.
    bool isValidUtf8 (const unsigned char* text, size_t numBytes) noexcept
    {
        size_t i = 0;

        auto isContinuation = [&] (size_t index, unsigned char low = 0x80, unsigned char high = 0xbf)
        {
            return index < numBytes && text[index] >= low && text[index] <= high;
        };

        while (i < numBytes)
        {
            const auto lead = text[i];

            if (lead < 0x80)
                i += 1;
            else if (lead >= 0xc2 && lead <= 0xdf && isContinuation (i + 1))
                i += 2;
            else if (lead >= 0xe0 && lead <= 0xef
                     && isContinuation (i + 1, lead == 0xe0 ? 0xa0 : 0x80, lead == 0xed ? 0x9f : 0xbf)
                     && isContinuation (i + 2))
                i += 3;
            else if (lead >= 0xf0 && lead <= 0xf4
                     && isContinuation (i + 1, lead == 0xf0 ? 0x90 : 0x80, lead == 0xf4 ? 0x8f : 0xbf)
                     && isContinuation (i + 2) && isContinuation (i + 3))
                i += 4;
            else
                return false;
        }

        return true;
    }

    // Walks the text the way JUCE's XmlDocument reads it, but in a loop with a depth counter, and
    // accepts only plain, unambiguous markup: wherever the two could read a text differently (a
    // DOCTYPE and its entities, entities JUCE does not know, whitespace or comments inside a tag,
    // unterminated constructs), the text is refused.
    class PlainXmlScanner
    {
    public:
        PlainXmlScanner (const char* text, size_t numBytes) noexcept : p (text), end (text + numBytes) {}

        bool scan() noexcept
        {
            if (! skipMiscellany())
                return false;

            int depth = 0;

            while (p < end)
            {
                if (*p == '<')
                {
                    const auto skipped = skipCommentOrInstruction();

                    if (skipped == Skip::unterminated)
                        return false;

                    if (skipped == Skip::done)
                        continue;

                    if (startsWith ("<![CDATA["))
                    {
                        if (depth == 0 || ! skipPast (9, "]]>"))
                            return false;
                    }
                    else if (startsWith ("</"))
                    {
                        if (depth == 0)
                            return false;

                        // JUCE ends the whole document at a close tag that has no '>'.
                        if (! skipPast (0, ">"))
                            return true;

                        if (--depth == 0)
                            return true; // JUCE reads nothing after the root element
                    }
                    else
                    {
                        if (depth >= maximumDepth)
                            return false;

                        bool selfClosed = false;

                        if (! readTag (selfClosed))
                            return false;

                        if (selfClosed && depth == 0)
                            return true;

                        if (! selfClosed)
                            ++depth;
                    }
                }
                else if (depth == 0)
                {
                    return false;
                }
                else if (*p == '&')
                {
                    if (! readEntity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            return false; // ran out of text inside an element
        }

    private:
        static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        static bool isNameChar (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

        static int hexValue (char c) noexcept
        {
            if (isDigit (c)) return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        }

        bool startsWith (const char* prefix) const noexcept
        {
            const auto length = std::strlen (prefix);
            return static_cast<size_t> (end - p) >= length && std::memcmp (p, prefix, length) == 0;
        }

        bool startsWithIgnoringCase (const char* prefix) const noexcept
        {
            const auto length = std::strlen (prefix);
            if (static_cast<size_t> (end - p) < length)
                return false;

            for (size_t i = 0; i < length; ++i)
            {
                const auto c = p[i];
                if ((c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c) != prefix[i])
                    return false;
            }

            return true;
        }

        // Steps over `skip` characters, then past the next occurrence of the terminator.
        bool skipPast (size_t skip, const char* terminator) noexcept
        {
            const auto length = std::strlen (terminator);
            p += skip;

            for (; static_cast<size_t> (end - p) >= length; ++p)
            {
                if (std::memcmp (p, terminator, length) == 0)
                {
                    p += length;
                    return true;
                }
            }

            return false;
        }

        void skipSpaces() noexcept
        {
            while (p < end && isSpace (*p))
                ++p;
        }

        enum class Skip { none, done, unterminated };

        // Steps over a comment or a processing instruction, if one starts here.
        Skip skipCommentOrInstruction() noexcept
        {
            if (startsWith ("<!--"))
                return skipPast (4, "-->") ? Skip::done : Skip::unterminated;

            if (startsWith ("<?"))
                return skipPast (2, "?>") ? Skip::done : Skip::unterminated;

            return Skip::none;
        }

        // Whitespace, comments and processing instructions (the XML declaration among them)
        // before the root element.
        bool skipMiscellany() noexcept
        {
            for (;;)
            {
                skipSpaces();
                const auto skipped = skipCommentOrInstruction();

                if (skipped == Skip::unterminated)
                    return false;

                if (skipped == Skip::none)
                    return p < end && *p == '<';
            }
        }

        void skipName() noexcept
        {
            while (p < end && isNameChar (*p))
                ++p;
        }

        // An element's start tag from its '<': the name, then attributes, then '>' or '/>'.
        bool readTag (bool& selfClosed) noexcept
        {
            ++p;

            if (p >= end || ! isNameChar (*p))
                return false;

            skipName();

            for (;;)
            {
                skipSpaces();

                if (p >= end)
                    return false;

                if (*p == '>')
                {
                    ++p;
                    selfClosed = false;
                    return true;
                }

                if (*p == '/')
                {
                    if (end - p < 2 || p[1] != '>')
                        return false;

                    p += 2;
                    selfClosed = true;
                    return true;
                }

                if (! isNameChar (*p))
                    return false;

                // JUCE decodes an attribute named "base64:..." into binary data whose size it takes
                // from the text itself. The plug-in never writes binary properties, so a state that
                // holds one is not its own.
                if (startsWithIgnoringCase ("base64:"))
                    return false;

                skipName();
                skipSpaces();

                if (p >= end || *p != '=')
                    return false;

                ++p;
                skipSpaces();

                if (! readQuoted())
                    return false;
            }
        }

        bool readQuoted() noexcept
        {
            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            const auto quote = *p++;

            while (p < end)
            {
                if (*p == quote)
                {
                    ++p;
                    return true;
                }

                if (*p == '&')
                {
                    if (! readEntity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            return false;
        }

        // The five predefined entities and numeric references to real characters. JUCE looks any
        // other name up in the DOCTYPE (which may recurse) and parses an unknown one that starts
        // with '<' as markup, so those are refused.
        bool readEntity() noexcept
        {
            ++p;

            for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (startsWithIgnoringCase (name))
                {
                    p += std::strlen (name);
                    return true;
                }
            }

            if (p >= end || *p != '#')
                return false;

            ++p;
            const auto hex = p < end && (*p == 'x' || *p == 'X');
            if (hex)
                ++p;

            const auto maximumDigits = hex ? 8 : 12;
            long long code = 0;
            int digits = 0;

            for (; p < end && *p != ';'; ++p)
            {
                const auto value = hex ? hexValue (*p) : (isDigit (*p) ? *p - '0' : -1);

                if (value < 0 || ++digits > maximumDigits)
                    return false;

                code = code * (hex ? 16 : 10) + value;
            }

            if (p >= end || digits == 0)
                return false;

            ++p;
            return code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
        }

        const char* p;
        const char* const end;
    };

    // A plain decimal number, as JUCE writes one: optional blanks, a sign, digits with at most one
    // point, an optional exponent, optional blanks. "nan", "inf", words and empty text are not.
    bool looksLikeDecimalNumber (const juce::String& text)
    {
        auto t = text.getCharPointer();
        auto skipBlanks = [&t] { while (*t == ' ' || *t == '\t' || *t == '\n' || *t == '\r') ++t; };
        auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };

        skipBlanks();
        if (*t == '+' || *t == '-')
            ++t;

        int digits = 0;
        for (; isDigit (*t); ++t)
            ++digits;

        if (*t == '.')
            for (++t; isDigit (*t); ++t)
                ++digits;

        if (digits == 0)
            return false;

        if (*t == 'e' || *t == 'E')
        {
            ++t;
            if (*t == '+' || *t == '-')
                ++t;

            if (! isDigit (*t))
                return false;

            while (isDigit (*t))
                ++t;
        }

        skipBlanks();
        return t.isEmpty();
    }

    // The number a stored value holds, as JUCE would read it, or nothing when it holds no number.
    std::optional<double> readNumber (const juce::var& value)
    {
        if (value.isString())
        {
            const auto text = value.toString();
            if (! looksLikeDecimalNumber (text))
                return std::nullopt;

            // A decimal number too large for a double still has a side; only NaN is refused.
            const auto number = text.getDoubleValue();
            return std::isnan (number) ? std::nullopt : std::optional<double> (number);
        }

        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        {
            const auto number = static_cast<double> (value);
            return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
        }

        return std::nullopt;
    }
} // namespace

bool isShallowPlainXml (const char* text, size_t numBytes) noexcept
{
    // JUCE's parser stops at the first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = static_cast<size_t> (zero - text);

    return isValidUtf8 (reinterpret_cast<const unsigned char*> (text), numBytes)
           && PlainXmlScanner (text, numBytes).scan();
}

std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes)
{
    // The same framing checks as AudioProcessor::getXmlFromBinary, which then parses the text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (storedLength <= 0)
        return nullptr;

    const auto textLength = static_cast<size_t> (std::min (sizeInBytes - 8, storedLength));

    if (! isShallowPlainXml (static_cast<const char*> (data) + 8, textLength))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

void sanitiseParameterValues (juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    // JUCE connects every child that carries a parameter's ID, whatever its type.
    for (auto child : restored)
    {
        const auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto number = readNumber (child.getProperty (valueProperty));

        if (! number.has_value())
        {
            child.removeProperty (valueProperty, nullptr);
            continue;
        }

        const auto& range = parameter->getNormalisableRange();
        const auto low = static_cast<double> (range.start);
        const auto high = static_cast<double> (range.end);

        if (*number < low || *number > high)
            child.setProperty (valueProperty, juce::jlimit (low, high, *number), nullptr);
    }
}
} // namespace saved_state
