#include "processor/StateBlock.h"

#include "common/LeadingInteger.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace
{
constexpr auto stateTypeName = corvane::settings::stateType;

// How the framework names an attribute that holds a binary value.
constexpr auto binaryAttributePrefix = "base64:";

constexpr int mostStateElements = StateBlock::mostStateElements;

juce::Identifier keyOf (const corvane::settings::IntegerSetting& setting)
{
    return juce::Identifier (juce::String (setting.key.data(), setting.key.size()));
}

/** The text of a state block as the framework's reader takes it: after the magic number and the
    length field, cut to the shorter of the length field and the data, and ending at a zero byte
    as its parser does. Empty when the reader takes no text at all. */
std::string_view stateText (const void* data, int sizeInBytes) noexcept
{
    if (sizeInBytes <= 8)
        return {};
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return {};
    const auto text = std::string_view (static_cast<const char*> (data) + 8,
                                        static_cast<size_t> (std::min (sizeInBytes - 8, length)));
    return text.substr (0, text.find ('\0'));
}

/** Whether the framework's XML parser can read a text without harm. It recurses once per level
    of nesting, so thousands of levels overflow the stack; it loops forever on text after a
    processing instruction inside an element; and a document type would let entities expand into
    more of either. What it makes of quotes, comments and entities around a tag differs from any
    simple reading, so only a count bounds the nesting for sure: an element can start only at a
    '<' not followed by '/', '!' or '?', and each such '<' starts one at most. So: no more such
    tags than the limit, no processing instruction after the first of them, and no declaration but
    comments and CDATA. */
bool isSafeToParse (std::string_view text, int mostElementTags) noexcept
{
    int elementTags = 0;
    for (auto at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at + 1))
    {
        const auto rest = text.substr (at);
        const auto next = rest.size() > 1 ? rest[1] : '\0';
        if (next == '?' && elementTags > 0)
            return false;
        if (next == '!' && rest.substr (0, 4) != "<!--" && rest.substr (0, 9) != "<![CDATA[")
            return false;
        if (next != '?' && next != '!' && next != '/' && ++elementTags > mostElementTags)
            return false;
    }
    return true;
}

/** The continuation bytes a UTF-8 lead byte (0xc2 to 0xf4) promises, and the range its first
    continuation byte must fall in: narrower than 0x80..0xbf where the wider range would let in
    an overlong form, a surrogate or a code point beyond U+10FFFF. */
struct Utf8Lead
{
    int continuations;
    unsigned char firstLowest, firstHighest;
};

std::optional<Utf8Lead> utf8Lead (unsigned char byte) noexcept
{
    if (byte >= 0xc2 && byte <= 0xdf)
        return Utf8Lead { 1, 0x80, 0xbf };
    if (byte == 0xe0)
        return Utf8Lead { 2, 0xa0, 0xbf };
    if (byte == 0xed)
        return Utf8Lead { 2, 0x80, 0x9f };
    if (byte >= 0xe1 && byte <= 0xef)
        return Utf8Lead { 2, 0x80, 0xbf };
    if (byte == 0xf0)
        return Utf8Lead { 3, 0x90, 0xbf };
    if (byte >= 0xf1 && byte <= 0xf3)
        return Utf8Lead { 3, 0x80, 0xbf };
    if (byte == 0xf4)
        return Utf8Lead { 3, 0x80, 0x8f };
    return std::nullopt;
}

/** Whether a text is well-formed UTF-8: every sequence complete, each continuation byte one
    (0x80..0xbf), nothing overlong, no surrogate, nothing beyond U+10FFFF. The framework's
    decoders trust a lead byte's promise of continuation bytes, and not all of them in the same
    way: on a damaged text the parser's steps fall out of line with the text and read past its
    end. Its own check only weighs each sequence as one number, so it lets lead bytes pass where
    continuation bytes belong. */
bool isWellFormedUtf8 (std::string_view text) noexcept
{
    for (size_t i = 0; i < text.size();)
    {
        if (static_cast<unsigned char> (text[i]) < 0x80)
        {
            ++i; // a state is nearly all ASCII
            continue;
        }
        const auto lead = utf8Lead (static_cast<unsigned char> (text[i]));
        if (! lead || text.size() - i - 1 < static_cast<size_t> (lead->continuations))
            return false;
        for (int k = 1; k <= lead->continuations; ++k)
        {
            const auto byte = static_cast<unsigned char> (text[i + static_cast<size_t> (k)]);
            const auto lowest = k == 1 ? lead->firstLowest : static_cast<unsigned char> (0x80);
            const auto highest = k == 1 ? lead->firstHighest : static_cast<unsigned char> (0xbf);
            if (byte < lowest || byte > highest)
                return false;
        }
        i += 1 + static_cast<size_t> (lead->continuations);
    }
    return true;
}

/** Whether every binary value in an element tree declares a size its text can hold. The
    framework reads an attribute named "base64:name" as a block of the size written before the
    first '.' of its value, and allocates that size before it decodes a character: a negative size
    asks for all the memory there is, a huge one for gigabytes. A text of n characters encodes no
    more than n bytes (six bits each). */
bool areBinarySizesPlausible (const juce::XmlElement& element)
{
    // Attributes are reached by index only, each a walk along a list: a block with thousands of
    // them costs millions of steps, so the tree is walked only when the text names a binary value.
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (! element.getAttributeName (i).startsWith (binaryAttributePrefix))
            continue;
        const auto& value = element.getAttributeValue (i);
        const auto dot = value.indexOfChar ('.');
        const auto size = dot < 0 ? 0 : value.substring (0, dot).getIntValue();
        if (size < 0 || size > value.length() - dot - 1)
            return false;
    }
    for (const auto* child : element.getChildIterator())
        if (! areBinarySizesPlausible (*child))
            return false;
    return true;
}

/** Whether no element of a restored tree holds a property twice. XML allows an attribute once
    per element, but the framework's reader keeps every copy (and reads "base64:name" as "name"
    too); its lookups then find the first copy and its writer keeps the last, so such a block
    would restore one setting and save another. */
bool hasNoRepeatedProperty (const juce::ValueTree& tree)
{
    // Names are pooled: one address per distinct name.
    std::vector<const void*> names;
    names.reserve (static_cast<size_t> (tree.getNumProperties()));
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.push_back (tree.getPropertyName (i).getCharPointer().getAddress());
    std::sort (names.begin(), names.end(), std::less<>());
    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return false;

    return std::all_of (tree.begin(), tree.end(), [] (const auto& child) { return hasNoRepeatedProperty (child); });
}

/** Elements in a tree. */
int elementsIn (const juce::ValueTree& tree)
{
    int elements = 1;
    for (const auto& child : tree)
        elements += elementsIn (child);
    return elements;
}

/** Whether a child of the root names the parameter in its "id" property, the way the framework
    finds each parameter's element when a tree is put in force. */
bool namesParameter (const juce::ValueTree& tree, const juce::String& parameterId)
{
    return std::any_of (tree.begin(), tree.end(),
                        [&parameterId] (const auto& child)
                        { return child.getProperty ("id").toString() == parameterId; });
}

/** Elements a restored tree holds once put in force: the framework then gives each parameter no
    child names an element of its own. These are what a save writes, one tag each. */
int elementsOnceInForce (const juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    auto elements = elementsIn (tree);
    for (const auto* parameter : parameters)
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            if (! namesParameter (tree, withId->paramID))
                ++elements;
    return elements;
}

/** The tree a state block holds; an invalid tree for a block that is not ours, or one damaged in
    a way that the framework's reader would not survive. */
juce::ValueTree readStateTree (const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes);
    if (! isWellFormedUtf8 (text) || ! isSafeToParse (text, mostStateElements))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (juce::String (stateTypeName.data(), stateTypeName.size())))
        return {};

    const auto namesBinaryValue = text.find (binaryAttributePrefix) != std::string_view::npos;
    if (namesBinaryValue && ! areBinarySizesPlausible (*xml))
        return {};

    auto state = juce::ValueTree::fromXml (*xml);
    return hasNoRepeatedProperty (state) ? state : juce::ValueTree();
}
} // namespace

juce::ValueTree StateBlock::read (const void* data, int sizeInBytes,
                                  const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};
    // A state with more elements than a restore takes would save into a block that no restore
    // takes, its own included.
    auto state = readStateTree (data, sizeInBytes);
    if (! state.isValid() || elementsOnceInForce (state, parameters) > mostStateElements)
        return {};
    return state;
}

int StateBlock::restoredSetting (const juce::ValueTree& state, const corvane::settings::IntegerSetting& setting)
{
    const auto key = keyOf (setting);
    if (! state.hasProperty (key))
        return setting.defaultValue;

    // Read as whole-number switches are: the way atoi reads, without its overflow.
    const auto value = corvane::leadingInteger (state.getProperty (key).toString().toRawUTF8());
    return setting.accepts (value) ? value : setting.defaultValue;
}

void StateBlock::store (juce::ValueTree& state, const corvane::settings::IntegerSetting& setting, int value)
{
    state.setProperty (keyOf (setting), value, nullptr);
}

void StateBlock::storeUnlessDefault (juce::ValueTree& state, const corvane::settings::IntegerSetting& setting,
                                     int value)
{
    setOrRemove (state, keyOf (setting), value == setting.defaultValue, value);
}

void StateBlock::setOrRemove (juce::ValueTree& state, const juce::Identifier& key, bool isDefault,
                              const juce::var& value)
{
    if (isDefault)
        state.removeProperty (key, nullptr);
    else
        state.setProperty (key, value, nullptr);
}
