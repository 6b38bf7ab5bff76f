#include "processor/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

using namespace testing_support;

namespace
{
const std::string defaultDocument =
    R"(<?xml version="1.0" encoding="UTF-8"?> <CorvaneState latchedRootNote="60" windowSize="0" audioInputSource="0">)"
    R"(<PARAM id="displayRange" value="0.0"/><PARAM id="noteSpelling" value="0.0"/><PARAM id="scale" value="1.0"/>)"
    R"(<PARAM id="tuningSystem" value="0.0"/></CorvaneState>)";

/** A state block around a text: magic, length field (the text's length unless given), text and
    the closing zero. */
juce::MemoryBlock stateBlock (const std::string& text, std::optional<juce::int32> lengthField = std::nullopt,
                              juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic));
    out.writeInt (lengthField.value_or (static_cast<juce::int32> (text.size())));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string blockText (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

float choiceIndex (CorvanepluginAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

void setChoice (CorvanepluginAudioProcessor& processor, const char* id, int index)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id));
    *parameter = index;
}

/** Everything a restore could change. */
struct Snapshot
{
    float tuning, scale, range, spelling;
    int rootRequest, windowSize, source, highestNote;

    static Snapshot of (CorvanepluginAudioProcessor& p)
    {
        return { choiceIndex (p, "tuningSystem"),
                 choiceIndex (p, "scale"),
                 choiceIndex (p, "displayRange"),
                 choiceIndex (p, "noteSpelling"),
                 p.rootNoteRequest.load(),
                 static_cast<int> (p.windowSize.load()),
                 static_cast<int> (p.audioInputSource.load()),
                 p.getHighestNote() };
    }

    bool operator== (const Snapshot&) const = default;
};

/** A processor with every setting away from its default. */
std::unique_ptr<CorvanepluginAudioProcessor> makeCustomisedProcessor()
{
    auto processor = makeProcessor();
    setChoice (*processor, "tuningSystem", 1);
    setChoice (*processor, "scale", 7);
    setChoice (*processor, "displayRange", 2);
    setChoice (*processor, "noteSpelling", 1);
    processor->windowSize = corvane::settings::WindowSize::big;
    processor->audioInputSource = corvane::settings::AudioInputSource::sidechain;
    processor->setHighestNote (100);
    processor->rootNoteRequest = 47;
    processSilence (*processor, 8);
    return processor;
}

std::string document (const std::string& rootAttributes, const std::string& children = "")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?> <CorvaneState )" + rootAttributes + ">" + children +
           "</CorvaneState>";
}

/** Restores a text into a customised instance: either it restores (its scale, 3, is in force)
    or it is refused whole (nothing changed at all). */
void expectRestoredOrRefusedWhole (const std::string& text, bool restores, const char* name)
{
    auto processor = makeCustomisedProcessor();
    processor->rootNoteRequest = -1;
    const auto before = Snapshot::of (*processor);
    restore (*processor, stateBlock (text));
    if (restores)
        EXPECT_EQ (choiceIndex (*processor, "scale"), 3.0f) << name;
    else
        EXPECT_TRUE (Snapshot::of (*processor) == before) << name;
}
} // namespace

TEST (State, DefaultsSaveToTheExactBlock)
{
    auto processor = makeProcessor();
    const auto block = save (*processor);

    ASSERT_EQ (block.getSize(), 279u);
    ASSERT_EQ (defaultDocument.size(), 270u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (bytes[4], 0x0e);
    EXPECT_EQ (bytes[5], 0x01);
    EXPECT_EQ (bytes[6], 0x00);
    EXPECT_EQ (bytes[7], 0x00);
    EXPECT_EQ (blockText (block), defaultDocument);
    EXPECT_EQ (bytes[278], 0x00);
}

TEST (State, SavingIsRepeatableAndLeavesTheLiveTreeAlone)
{
    auto processor = makeCustomisedProcessor();
    const auto first = save (*processor);
    const auto second = save (*processor);
    EXPECT_EQ (first, second);

    for (const auto* name : { "latchedRootNote", "windowSize", "audioInputSource", "highestNote" })
        EXPECT_FALSE (processor->parameters.state.hasProperty (name)) << name;

    EXPECT_EQ (blockText (first),
               document (R"(latchedRootNote="47" windowSize="1" audioInputSource="1" highestNote="100")",
                         R"(<PARAM id="displayRange" value="2.0"/><PARAM id="noteSpelling" value="1.0"/>)"
                         R"(<PARAM id="scale" value="7.0"/><PARAM id="tuningSystem" value="1.0"/>)"));
}

TEST (State, RoundTripBetweenInstances)
{
    auto source = makeCustomisedProcessor();
    const auto block = save (*source);

    auto target = makeProcessor();
    restore (*target, block);
    processSilence (*target, 8);
    EXPECT_EQ (target->latchedRootNote.load(), 47);
    EXPECT_EQ (save (*target), block);
}

TEST (State, UnrecognisedBlocksChangeNothing)
{
    const auto valid = stateBlock (document (R"(latchedRootNote="50" windowSize="0" audioInputSource="0")"));
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "another magic number", stateBlock (defaultDocument, std::nullopt, 0x21324357) },
        { "length zero", stateBlock (defaultDocument, 0) },
        { "negative length", stateBlock (defaultDocument, -5) },
        { "text that is not XML", stateBlock ("this is not xml at all") },
        { "truncated XML", stateBlock (defaultDocument.substr (0, 120)) },
        { "text starting with a zero", stateBlock (std::string ("\0<CorvaneState/>", 16)) },
        { "another root tag", stateBlock (R"(<OtherState latchedRootNote="50"/>)") },
        { "raw XML without the header", juce::MemoryBlock (defaultDocument.data(), defaultDocument.size()) },
        // Malformed UTF-8 made the framework's decoder read past the text (found by fuzzing).
        { "bytes that are never UTF-8", stateBlock (std::string (defaultDocument).insert (60, "\xff\xff\xff")) },
        { "a sequence cut off by the end", stateBlock (defaultDocument.substr (0, 200) + "\xf0\x9f") },
        { "a sequence cut off by the length field",
          stateBlock (defaultDocument + "\xe2\x82\xac", static_cast<juce::int32> (defaultDocument.size() + 2)) },
        // Lead bytes where continuation bytes belong passed the framework's own UTF-8 check, and
        // its parser then read past the text (found by fuzzing).
        { "lead bytes for continuation bytes", stateBlock ("<?\xf1\xf1\xf1>\xf1>\xf1\xf1\xf1\"?>") },
        // A repeated attribute restored its first value and saved its last (found by fuzzing).
        { "a setting given twice",
          stateBlock (document (R"(latchedRootNote="50" windowSize="1" latchedRootNote="52")")) },
        { "a parameter value given twice",
          stateBlock (document (R"(latchedRootNote="50")", R"(<PARAM id="scale" value="3.0" value="4.0"/>)")) },
        { "a setting given as text and as binary",
          stateBlock (document (R"(base64:windowSize="1.M" latchedRootNote="50" windowSize="1")")) },
        { "a repeat in an element of no setting",
          stateBlock (document (R"(latchedRootNote="50")", R"(<Extra a="1" a="1"/>)")) },
        // The framework allocates a binary value's declared size before decoding it.
        { "a binary value of negative size", stateBlock (document (R"(latchedRootNote="50" base64:blob="-1.AAAA")")) },
        { "a binary value larger than its text",
          stateBlock (document (R"(latchedRootNote="50")", R"(<Extra base64:blob="2000000000.AAAA"/>)")) },
    };

    for (const auto& c : cases)
    {
        auto processor = makeCustomisedProcessor();
        processor->rootNoteRequest = -1;
        const auto before = Snapshot::of (*processor);
        restore (*processor, c.block);
        EXPECT_TRUE (Snapshot::of (*processor) == before) << c.name;
    }

    auto processor = makeCustomisedProcessor();
    const auto before = Snapshot::of (*processor);
    processor->setStateInformation (nullptr, 279);
    EXPECT_TRUE (Snapshot::of (*processor) == before) << "no data";
}

// The framework's decoders trust a lead byte's promise of continuation bytes, so a block is read
// only when its text is well-formed UTF-8; every well-formed character still reads.
TEST (State, TextIsReadOnlyWhenItIsWellFormedUtf8)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool restores;
    };
    const Case cases[] = {
        { "U+0080", "\xc2\x80", true },
        { "U+07FF", "\xdf\xbf", true },
        { "U+0800", "\xe0\xa0\x80", true },
        { "U+D7FF", "\xed\x9f\xbf", true },
        { "U+E000", "\xee\x80\x80", true },
        { "U+FFFD", "\xef\xbf\xbd", true },
        { "U+10000", "\xf0\x90\x80\x80", true },
        { "U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "U+007F in two bytes", "\xc1\xbf", false },
        { "U+07FF in three bytes", "\xe0\x9f\xbf", false },
        { "a surrogate, U+D800", "\xed\xa0\x80", false },
        { "U+FFFF in four bytes", "\xf0\x8f\xbf\xbf", false },
        { "U+110000", "\xf4\x90\x80\x80", false },
        { "a lead byte past 0xf4", "\xf5\x80\x80\x80", false },
        { "a continuation byte alone", "\x80", false },
        { "a lead byte before a plain character", "\xc3\x41", false },
        { "a lead byte before a lead byte", "\xc3\xc3\xa9", false },
        { "a plain character as the last byte of three", "\xe2\x82\x41", false },
        { "a plain character as the third byte of four", "\xf0\x9f\x41\x80", false },
        { "a lead byte as the last byte of three", "\xe2\x82\xc3\x41", false },
    };
    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        restore (*processor, stateBlock (document (R"(windowSize="1" note=")" + c.bytes + "\"")));
        EXPECT_EQ (static_cast<int> (processor->windowSize.load()), c.restores ? 1 : 0) << c.name;
    }
}

// A binary value is read only when its declared size fits its text (six bits a character, so
// at most one byte a character); one that fits goes back out unchanged.
TEST (State, BinaryValuesWithinTheirTextRestoreAndSurvive)
{
    const auto encoded = juce::MemoryBlock ("abc", 3).toBase64Encoding().toStdString();
    struct Case
    {
        std::string value;
        bool restores;
    };
    const Case cases[] = { { encoded, true }, { "3.AAA", true }, { "4.AAA", false }, { "0.", true } };
    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        restore (*processor, stateBlock (document (R"(windowSize="1" base64:blob=")" + c.value + "\"")));
        EXPECT_EQ (static_cast<int> (processor->windowSize.load()), c.restores ? 1 : 0) << c.value;
    }

    auto processor = makeProcessor();
    restore (*processor, stateBlock (document (R"(base64:blob=")" + encoded + "\"")));
    EXPECT_NE (blockText (save (*processor)).find (R"(base64:blob=")" + encoded + "\""), std::string::npos);
}

// The XML parser recurses once per level of nesting, so a damaged or hostile block nested
// thousands deep would overflow the stack inside the host. Such blocks are refused whole,
// however the nesting is dressed up. What the parser takes for a quote, a comment or an entity
// is not what a simple reading of the text takes it for (tags after a stray quote overflowed
// the stack: found by fuzzing), so every tag that could open an element counts, wherever it
// stands, up to the limit; escaped tags in values are no reason to refuse.
TEST (State, DeeplyNestedBlocksAreRefusedWithoutHarm)
{
    const auto repeated = [] (const std::string& text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };
    constexpr int levels = 200000;
    constexpr int limit = CorvanepluginAudioProcessor::mostStateElements;
    const auto settings = std::string (R"(latchedRootNote="50" windowSize="0" audioInputSource="0")");
    const auto applied = std::string (R"(<PARAM id="scale" value="3.0"/>)");
    const auto everyParameter =
        std::string (R"(<PARAM id="tuningSystem" value="0.0"/><PARAM id="displayRange" value="0.0"/>)"
                     R"(<PARAM id="noteSpelling" value="0.0"/>)") +
        applied;

    struct Case
    {
        const char* name;
        std::string text;
        bool restores;
    };
    const Case cases[] = {
        { "nested elements", document (settings, repeated ("<a>", levels) + repeated ("</a>", levels)), false },
        { "left open", document (settings, repeated ("<a>", levels)), false },
        { "self-closing look-alikes in values", document (settings, repeated (R"(<a x="/>" y='/>'>)", levels)), false },
        { "nested in another root", "<Other>" + repeated ("<a>", levels) + "</Other>", false },
        { "some unknown nesting", document (settings, repeated ("<a>", 20) + repeated ("</a>", 20) + applied), true },
        { "tags in a comment", document (settings, "<!--" + repeated ("<a>", levels) + "-->" + applied), false },
        { "tags after a quote the parser does not take for one",
          document (settings, R"(<b ")" + repeated ("<a>", levels)), false },
        { "tags in the name of an unknown entity", document (settings, R"(&<b x=";)" + repeated ("<a>", levels)),
          false },
        { "as many elements as the limit", document (settings, repeated ("<Extra/>", limit - 5) + everyParameter),
          true },
        { "one element more, side by side", document (settings, repeated ("<Extra/>", limit - 4) + everyParameter),
          false },
        { "tags in a value", document (settings + R"( note=")" + repeated ("&lt;a&gt;", 1000) + "\"", applied), true },
    };

    for (const auto& c : cases)
        expectRestoredOrRefusedWhole (c.text, c.restores, c.name);
}

// The limit as the framework writes a state: indented, with end tags and text, and a chain of
// elements nested as deep as the limit allows beside a few siblings. End tags and text do not
// count; one element more, deeper or beside, is refused.
TEST (State, ElementsUpToTheLimitRestoreAndOneMoreIsRefused)
{
    constexpr int limit = CorvanepluginAudioProcessor::mostStateElements;
    constexpr int parameterElements = 4;

    struct Case
    {
        const char* name;
        int siblings;       // closed elements holding text, beside the chain under the state element
        int chain;          // the state element and the elements nested below it, one in another
        bool innermostText; // the innermost element closes with an end tag instead of "/>"
        bool restores;
    };
    const Case cases[] = {
        { "a chain as deep as the limit", 0, limit - parameterElements, false, true },
        { "one level deeper", 0, limit - parameterElements + 1, false, false },
        { "text inside the innermost", 0, limit - parameterElements, true, true },
        { "one level deeper, text inside", 0, limit - parameterElements + 1, true, false },
        { "beside closed elements", 10, limit - parameterElements - 10, true, true },
        { "one sibling more", 11, limit - parameterElements - 10, true, false },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement state ("CorvaneState");
        state.setAttribute ("latchedRootNote", 50);
        for (const auto* id : { "scale", "tuningSystem", "displayRange", "noteSpelling" })
        {
            auto* parameter = state.createNewChildElement ("PARAM");
            parameter->setAttribute ("id", id);
            parameter->setAttribute ("value", std::string_view (id) == "scale" ? 3.0 : 0.0);
        }
        for (int i = 0; i < c.siblings; ++i)
            state.createNewChildElement ("Closed")->addTextElement ("text");
        auto* element = &state;
        for (int level = 1; level < c.chain; ++level)
            element = element->createNewChildElement ("Level");
        if (c.innermostText)
            element->addTextElement ("innermost");

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);

        auto processor = makeCustomisedProcessor();
        processor->rootNoteRequest = -1;
        const auto before = Snapshot::of (*processor);
        restore (*processor, block);
        if (c.restores)
        {
            EXPECT_EQ (choiceIndex (*processor, "scale"), 3.0f) << c.name;
            EXPECT_EQ (processor->rootNoteRequest.load(), 50) << c.name;
        }
        else
        {
            EXPECT_TRUE (Snapshot::of (*processor) == before) << c.name;
        }
    }
}

// The framework's parser loops forever on a processing instruction followed by text inside an
// element (found by fuzzing), and a document type lets entities expand into elements and
// instructions past any look at the text. Our states hold neither, so blocks with a document type
// or anything like an instruction after the first tag are refused: what the parser takes for a
// comment, CDATA or a value is not what a simple reading takes it for. Instructions before the
// first element, the XML declaration among them, are no reason to refuse.
TEST (State, BlocksThatWouldTrapTheParserAreRefused)
{
    const auto settings = std::string (R"(latchedRootNote="50" windowSize="0" audioInputSource="0")");
    const auto applied = std::string (R"(<PARAM id="scale" value="3.0"/>)");
    struct Case
    {
        const char* name;
        std::string text;
        bool restores;
    };
    const Case cases[] = {
        { "an instruction before text in an element", document (settings, "<?x?>a" + applied), false },
        { "an instruction before an element", document (settings, "<?x?>" + applied), false },
        { "an instruction deeper down", document (settings, "<Extra><?x?>b</Extra>" + applied), false },
        { "an instruction after tags a simple reading miscounts",
          document (settings, R"(<b x"<c><c>"></x></x><?x?>a)" + applied), false },
        { "an entity that hides one",
          R"(<!DOCTYPE r [<!ENTITY e "<a><?x?>b</a>">]>)" + document (settings, "&e;" + applied), false },
        { "a bare document type", "<!DOCTYPE CorvaneState>" + document (settings, applied), false },
        { "an instruction before the first element",
          R"(<?xml version="1.0"?><?note x?><CorvaneState )" + settings + ">" + applied + "</CorvaneState>", true },
        { "a comment in an element", document (settings, "<!-- note -->" + applied), true },
        { "CDATA in an element", document (settings, "<![CDATA[note]]>" + applied), true },
        { "a look-alike in CDATA", document (settings, "<![CDATA[<?x?>a]]>" + applied), false },
        { "a look-alike in a comment", document (settings, "<!-- <?x?>a -->" + applied), false },
        { "a look-alike in a value", document (settings + R"( note="<?x?>a")", applied), false },
    };

    for (const auto& c : cases)
        expectRestoredOrRefusedWhole (c.text, c.restores, c.name);
}

// Putting a tree in force adds an element for each parameter it lacks, and a save writes them
// all, so the limit counts them too: every block a restore takes saves into one it takes again
// (a block within the limit once saved past it: found by fuzzing).
TEST (State, ElementsAParameterWouldAddCountTowardsTheLimit)
{
    constexpr int limit = CorvanepluginAudioProcessor::mostStateElements;
    const auto extras = [] (int count)
    {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += "<Extra/>";
        return result;
    };
    struct Case
    {
        const char* name;
        std::string children;
        bool restores;
    };
    const Case cases[] = {
        { "no parameter, room for all four", extras (limit - 5), true },
        { "no parameter, room for three", extras (limit - 4), false },
        { "one parameter, room for the other three", extras (limit - 5) + R"(<PARAM id="scale" value="3.0"/>)", true },
        { "one parameter, room for two", extras (limit - 4) + R"(<PARAM id="scale" value="3.0"/>)", false },
        { "a parameter named by an element of another kind", extras (limit - 5) + R"(<Other id="scale"/>)", true },
    };
    for (const auto& c : cases)
    {
        auto first = makeProcessor();
        restore (*first, stateBlock (document (R"(latchedRootNote="50")", c.children)));
        EXPECT_EQ (first->rootNoteRequest.load(), c.restores ? 50 : -1) << c.name;

        auto second = makeProcessor();
        restore (*second, save (*first));
        EXPECT_EQ (second->rootNoteRequest.load(), c.restores ? 50 : 60) << c.name << ": the save restores";
    }
}

TEST (State, LengthFieldIsCutToTheDataOrCutsTheText)
{
    const auto text = document (R"(latchedRootNote="52" windowSize="1" audioInputSource="0")");

    auto processor = makeProcessor();
    restore (*processor, stateBlock (text, 100000));
    EXPECT_EQ (processor->rootNoteRequest.load(), 52) << "a length beyond the data reads to its end";

    processor = makeProcessor();
    restore (*processor, stateBlock (text + "<trailing garbage", static_cast<juce::int32> (text.size())));
    EXPECT_EQ (processor->rootNoteRequest.load(), 52) << "only the declared length is read";
    EXPECT_EQ (static_cast<int> (processor->windowSize.load()), 1);
}

TEST (State, RootTagInOtherLettersIsAccepted)
{
    auto processor = makeProcessor();
    restore (*processor, stateBlock (R"(<CORVANESTATE latchedRootNote="44"/>)"));
    EXPECT_EQ (processor->rootNoteRequest.load(), 44);

    processor = makeProcessor();
    restore (*processor, stateBlock (R"(<corvanestate windowSize="1"/>)"));
    EXPECT_EQ (static_cast<int> (processor->windowSize.load()), 1);
}

TEST (State, SettingsOutsideTheirRangesRestoreDefaults)
{
    struct Case
    {
        const char* attributes;
        int root;
        int windowSize;
        int source;
    };
    const Case cases[] = {
        { R"(latchedRootNote="36" windowSize="1" audioInputSource="1")", 36, 1, 1 },
        { R"(latchedRootNote="78")", 78, 0, 0 },
        { R"(latchedRootNote="35" windowSize="2" audioInputSource="2")", 60, 0, 0 },
        { R"(latchedRootNote="79" windowSize="-1" audioInputSource="-1")", 60, 0, 0 },
        { R"(latchedRootNote="abc" windowSize="big" audioInputSource="side")", 60, 0, 0 },
        { R"(latchedRootNote="61.7" windowSize="1.9" audioInputSource=" 1")", 61, 1, 1 },
        { R"(latchedRootNote="  +50xyz" windowSize="01")", 50, 1, 0 },
        { R"(latchedRootNote="99999999999999999999" windowSize="-99999999999999999999")", 60, 0, 0 },
        { R"(latchedRootNote="" windowSize="" audioInputSource="")", 60, 0, 0 },
        { "", 60, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto processor = makeCustomisedProcessor();
        restore (*processor, stateBlock (document (c.attributes)));
        EXPECT_EQ (processor->rootNoteRequest.load(), c.root) << c.attributes;
        EXPECT_EQ (static_cast<int> (processor->windowSize.load()), c.windowSize) << c.attributes;
        EXPECT_EQ (static_cast<int> (processor->audioInputSource.load()), c.source) << c.attributes;
    }
}

TEST (State, MissingParametersReturnToDefaults)
{
    auto processor = makeProcessor();
    setChoice (*processor, "scale", 5);        // will change back to its default
    setChoice (*processor, "displayRange", 0); // already at its default
    save (*processor);

    restore (*processor, stateBlock (document (R"(latchedRootNote="60")")));
    EXPECT_EQ (choiceIndex (*processor, "scale"), 1.0f);
    EXPECT_EQ (choiceIndex (*processor, "tuningSystem"), 0.0f);
    EXPECT_EQ (processor->parameters.state.getNumChildren(), 4);

    const auto text = blockText (save (*processor));
    EXPECT_NE (text.find (R"(<PARAM id="scale" value="1.0"/>)"), std::string::npos) << text;
    EXPECT_NE (text.find (R"(<PARAM id="displayRange"/>)"), std::string::npos) << text;

    setChoice (*processor, "displayRange", 1);
    EXPECT_NE (blockText (save (*processor)).find (R"(<PARAM id="displayRange" value="1.0"/>)"), std::string::npos);
}

TEST (State, RestoredParametersTakeEffect)
{
    auto processor = makeProcessor();
    restore (*processor,
             stateBlock (document (R"(latchedRootNote="60")",
                                   R"(<PARAM id="scale" value="24.0"/><PARAM id="tuningSystem" value="1.0"/>)"
                                   R"(<PARAM id="noteSpelling" value="1.0"/><PARAM id="displayRange" value="1.0"/>)")));
    EXPECT_EQ (choiceIndex (*processor, "scale"), 24.0f);
    EXPECT_EQ (choiceIndex (*processor, "tuningSystem"), 1.0f);
    EXPECT_EQ (choiceIndex (*processor, "noteSpelling"), 1.0f);
    EXPECT_EQ (choiceIndex (*processor, "displayRange"), 1.0f);
}

TEST (State, TheRootChangesOnlyAtTheNextBlock)
{
    auto processor = makeProcessor();
    restore (*processor, stateBlock (document (R"(latchedRootNote="70" windowSize="1" audioInputSource="1")")));

    EXPECT_EQ (static_cast<int> (processor->windowSize.load()), 1);
    EXPECT_EQ (static_cast<int> (processor->audioInputSource.load()), 1);
    EXPECT_EQ (processor->latchedRootNote.load(), 60);
    EXPECT_NE (blockText (save (*processor)).find (R"(latchedRootNote="70")"), std::string::npos)
        << "a save before the next block writes the restored root, not the one it replaces";

    restore (*processor, stateBlock (document (R"(latchedRootNote="72")")));
    processSilence (*processor, 16);
    EXPECT_EQ (processor->latchedRootNote.load(), 72) << "the later restore replaced the request";
}

TEST (State, ARestoredRootSurvivesASaveBeforeAnyAudio)
{
    // A host loads a project with its engine stopped and saves it again at once.
    auto first = makeProcessor();
    restore (*first, stateBlock (document (R"(latchedRootNote="70" windowSize="0" audioInputSource="0")")));
    auto second = makeProcessor();
    restore (*second, save (*first));
    EXPECT_EQ (second->rootNoteRequest.load(), 70);
    processSilence (*second, 1);
    EXPECT_EQ (second->latchedRootNote.load(), 70);

    // Once a block has run, what the audio thread did after the restore is what a save keeps.
    struct Case
    {
        int steps;
        int midiNote; // 0: none
        int saved;
    };
    const Case cases[] = { { 0, 0, 70 }, { 2, 0, 72 }, { -40, 0, 36 }, { 0, 45, 45 }, { 3, 50, 50 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.steps << " steps, note " << c.midiNote);
        restore (*first, stateBlock (document (R"(latchedRootNote="70")")));
        first->rootStepRequest = c.steps;
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        if (c.midiNote != 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, c.midiNote, 0.8f), 0);
        first->processBlock (block, midi);
        if (c.midiNote != 0)
        {
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOff (1, c.midiNote), 0);
            first->processBlock (block, off);
        }
        EXPECT_EQ (first->rootNoteRequest.load(), -1);
        EXPECT_NE (blockText (save (*first)).find ("latchedRootNote=\"" + std::to_string (c.saved) + "\""),
                   std::string::npos);
    }
}

TEST (State, ARestoredRootAtEitherEndOfTheRangeSurvivesASaveBeforeAnyAudio)
{
    // The lowest and highest roots (C2, F#5) are pending like any other; one step outside the
    // range is refused by the restore and the default is saved instead.
    struct Case
    {
        int restored, saved;
    };
    const Case cases[] = { { CorvanepluginAudioProcessor::lowestRootNote, 36 },
                           { CorvanepluginAudioProcessor::highestRootNote, 78 },
                           { 35, 60 },
                           { 79, 60 } };
    for (const auto& c : cases)
    {
        auto first = makeProcessor();
        restore (*first, stateBlock (document ("latchedRootNote=\"" + std::to_string (c.restored) + "\"")));
        EXPECT_NE (blockText (save (*first)).find ("latchedRootNote=\"" + std::to_string (c.saved) + "\""),
                   std::string::npos)
            << "restored " << c.restored;
    }
}

TEST (State, UnknownAttributesAndChildrenSurvive)
{
    auto processor = makeProcessor();
    restore (*processor,
             stateBlock (document (R"(futureSetting="x &amp; y" windowSize="1")",
                                   R"(<PARAM id="scale" value="3.0"/><Extra note="kept"><Inner/></Extra>)")));
    processSilence (*processor, 8);

    for (int i = 0; i < 2; ++i)
    {
        const auto text = blockText (save (*processor));
        EXPECT_NE (
            text.find (
                R"(<CorvaneState futureSetting="x &amp; y" windowSize="1" latchedRootNote="60" audioInputSource="0">)"),
            std::string::npos)
            << text;
        EXPECT_NE (text.find (R"(<Extra note="kept"><Inner/></Extra>)"), std::string::npos) << text;
    }
}

TEST (State, OnlyAPluginRestoresTheSidechainAsItsSource)
{
    // The app's audio devices never feed the side-chain bus: a saved "on" would leave it deaf.
    using Type = juce::AudioProcessor::WrapperType;
    const auto sidechainOn = stateBlock (document (R"(latchedRootNote="60" audioInputSource="1")"));
    const auto sidechainOff = stateBlock (document (R"(latchedRootNote="60" audioInputSource="0")"));

    struct Case
    {
        Type type;
        bool offersSidechain;
    };
    for (const auto& c : { Case { Type::wrapperType_Undefined, true }, Case { Type::wrapperType_VST3, true },
                           Case { Type::wrapperType_LV2, true }, Case { Type::wrapperType_Standalone, false } })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (c.type));
        auto processor = makeProcessorAs (c.type);
        ASSERT_NE (processor, nullptr);
        ASSERT_EQ (processor->wrapperType, c.type);
        EXPECT_EQ (processor->offersSidechainInput(), c.offersSidechain);

        restore (*processor, sidechainOn);
        EXPECT_EQ (processor->audioInputSource.load() == corvane::settings::AudioInputSource::sidechain,
                   c.offersSidechain);
        EXPECT_NE (blockText (save (*processor))
                       .find (c.offersSidechain ? R"(audioInputSource="1")" : R"(audioInputSource="0")"),
                   std::string::npos)
            << "what is saved is what is in force";

        restore (*processor, sidechainOff);
        EXPECT_EQ (processor->audioInputSource.load(), corvane::settings::AudioInputSource::main);
    }
}

TEST (State, TheHighestNoteIsSavedOnlyAwayFromItsDefault)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getHighestNote(), corvane::defaultHighestNote);
    EXPECT_EQ (blockText (save (*processor)), defaultDocument) << "at its default the block is as it always was";

    processor->setHighestNote (96);
    const auto raised = save (*processor);
    EXPECT_EQ (blockText (raised),
               document (R"(latchedRootNote="60" windowSize="0" audioInputSource="0" highestNote="96")",
                         R"(<PARAM id="displayRange" value="0.0"/><PARAM id="noteSpelling" value="0.0"/>)"
                         R"(<PARAM id="scale" value="1.0"/><PARAM id="tuningSystem" value="0.0"/>)"));

    auto target = makeProcessor();
    restore (*target, raised);
    EXPECT_EQ (target->getHighestNote(), 96);
    EXPECT_EQ (save (*target), raised);

    // The restored document is now the live tree and holds the attribute; back at its default
    // the setting leaves the block again, and the attribute keeps its place when it returns.
    target->setHighestNote (corvane::defaultHighestNote);
    EXPECT_EQ (blockText (save (*target)), defaultDocument);
    target->setHighestNote (108);
    EXPECT_NE (blockText (save (*target)).find (R"(audioInputSource="0" highestNote="108">)"), std::string::npos);
}

TEST (State, ARestoredHighestNoteOutsideTheChoicesIsTheDefaultAndTheRestRestores)
{
    struct Case
    {
        const char* attributes;
        int highestNote;
    };
    const Case cases[] = {
        { R"(highestNote="84")", 84 },
        { R"(highestNote="96")", 96 },
        { R"(highestNote="108")", 108 },
        { R"(highestNote="83")", 84 },
        { R"(highestNote="109")", 84 },
        { R"(highestNote="-96")", 84 },
        { R"(highestNote="C7")", 84 },
        { R"(highestNote="2093")", 84 },
        { R"(highestNote="abc")", 84 },
        { R"(highestNote="")", 84 },
        { R"(highestNote="99999999999999999999")", 84 },
        { R"(highestNote=" 97.9")", 97 },
        // A state saved before the setting existed.
        { R"(latchedRootNote="60" windowSize="1" audioInputSource="0")", 84 },
    };
    for (const auto& c : cases)
    {
        auto processor = makeCustomisedProcessor();
        ASSERT_EQ (processor->getHighestNote(), 100);
        restore (*processor, stateBlock (document (c.attributes, R"(<PARAM id="scale" value="3.0"/>)")));
        EXPECT_EQ (processor->getHighestNote(), c.highestNote) << c.attributes;
        EXPECT_EQ (choiceIndex (*processor, "scale"), 3.0f) << c.attributes << ": the rest restores";
    }
}

TEST (State, TheHighestNoteIsKeptWithinItsChoicesAndReachesTheAnalysis)
{
    auto processor = makeProcessor();
    struct Case
    {
        int asked;
        int kept;
    };
    for (const auto& c : { Case { 96, 96 }, Case { 108, 108 }, Case { 109, 108 }, Case { 200, 108 }, Case { 84, 84 },
                           Case { 83, 84 }, Case { -1, 84 } })
    {
        processor->setHighestNote (c.asked);
        EXPECT_EQ (processor->getHighestNote(), c.kept) << c.asked;
        EXPECT_EQ (processor->plotChoices().highestNote, c.kept) << c.asked;
    }

    // The screenshot run's default settings include it.
    processor->setHighestNote (100);
    processor->applyDefaultSettings();
    EXPECT_EQ (processor->getHighestNote(), corvane::defaultHighestNote);

    // A6 (1760 Hz) through the processor: read an octave low at C6, and at its pitch once the
    // setting is raised (the reading is smoothed, so it takes a few frames to get there).
    ProcessorTestAccess::stopAnalysisThread (*processor);
    juce::AudioBuffer<float> tone (2, 2048);
    int position = 0;
    const auto analyseATone = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (ch, i,
                                0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1760.0 *
                                                                     (position + i) / 48000.0)));
        position += tone.getNumSamples();
        process (*processor, tone);
        while (ProcessorTestAccess::useTimeSlice (*processor) == 0)
        {
        }
        return processor->latestReading().frequencyHz;
    };
    for (int frame = 0; frame < 4; ++frame)
    {
        const auto atC6 = analyseATone();
        ASSERT_TRUE (atC6.has_value());
        EXPECT_NEAR (*atC6, 880.0f, 2.0f);
    }
    processor->setHighestNote (96);
    std::optional<float> atC7;
    for (int frame = 0; frame < 60; ++frame)
        atC7 = analyseATone();
    ASSERT_TRUE (atC7.has_value());
    EXPECT_NEAR (*atC7, 1760.0f, 1.0f);
}
