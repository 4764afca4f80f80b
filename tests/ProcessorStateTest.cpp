/*
 * Checks that the processor's saved state survives a round trip, that damaged or foreign blocks
 * leave the parameters alone, and that a readable block is restored value by value. The helpers
 * build the blocks and turn the parameters into a list in a fixed order, so that two processors,
 * or one before and after a restore, can be compared as a whole. The last test covers the strict
 * UTF-8 check by itself.
 */
#include "processor/ParameterIds.h"
#include "processor/TalvorineAudioProcessor.h"
#include "processor/Utf8Check.h"
#include "support/HostHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The values follow the order of ParameterIds::all, which lets the restore test find a parameter
// by its index there.
std::vector<float> plainValues (TalvorineAudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto* id : ParameterIds::all)
        values.push_back (plainValue (processor, id));
    return values;
}

juce::MemoryBlock stateOf (TalvorineAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock fromBase64 (const char* text)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    return block;
}

// A valid state whose last text byte starts a two-byte character that never comes.
juce::MemoryBlock withBrokenLastCharacter (const juce::MemoryBlock& state)
{
    juce::MemoryBlock broken (state);
    // The block ends with the terminating zero that JUCE writes after the XML text, so the last
    // text byte is the one before it. The block has to hold at least two bytes.
    broken[broken.getSize() - 2] = static_cast<char> (0xc9);
    return broken;
}

// The text has to be well-formed, since parseXML returns null otherwise and the result is
// dereferenced. copyXmlToBinary adds the header that the restore looks for.
juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// A processor moved away from its defaults, so that a restore that resets
// anything shows.
class ProcessorStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setPlain (processor, ParameterIds::mainFrequency, 0.31f);
        setPlain (processor, ParameterIds::ptnShape, 5.0f);
        setPlain (processor, ParameterIds::harmonic, 0.0f);
        setPlain (processor, ParameterIds::ptnSyncSpeed, 16.0f);
        // Read back after the changes instead of written out, because a parameter may round to its
        // own step size.
        before = plainValues (processor);
    }

    TalvorineAudioProcessor processor;
    // What the parameters have to equal after a restore that must change nothing.
    std::vector<float> before;
};
} // namespace

TEST_F (ProcessorStateTest, RoundTripThroughASecondInstance)
{
    setPlain (processor, ParameterIds::drift, 0.77f);
    setPlain (processor, ParameterIds::ptn2Phase, 0.0f);
    const auto saved = stateOf (processor);

    TalvorineAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (plainValues (restored), plainValues (processor));
    // Guards the check above, which would also pass if both processors simply stood at their
    // defaults.
    EXPECT_NE (plainValues (restored), plainValues (*std::make_unique<TalvorineAudioProcessor>()));

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    // Stops here when the block cannot be read, because the pointer is used next.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Talvorine");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.1.0");
}

TEST_F (ProcessorStateTest, UnreadableBlocksChangeNothing)
{
    const auto saved = stateOf (processor);
    const auto* bytes = static_cast<const char*> (saved.getData());

    juce::MemoryBlock corrupted (saved);
    // The first eight bytes, JUCE's marker and text length, stay intact so that the damage reaches
    // the text stage instead of being turned away at the header. XOR with a value other than zero
    // changes each byte it touches.
    for (size_t i = 8; i < corrupted.getSize(); i += 3)
        corrupted[i] = static_cast<char> (corrupted[i] ^ 0x5a);

    juce::MemoryBlock noise;
    juce::Random random (42);
    for (int i = 0; i < 4096; ++i)
        noise.append (&i, 1);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    const struct
    {
        const char* name;
        juce::MemoryBlock block;
    } cases[] = {
        { "empty", {} },
        { "one byte", juce::MemoryBlock (bytes, 1) },
        { "truncated", juce::MemoryBlock (bytes, saved.getSize() / 2) },
        { "corrupted", corrupted },
        { "noise", noise },
        { "plain text", juce::MemoryBlock ("<Talvorine/>", 12) },
        { "another plug-in", blockFromXml (R"(<Other><PARAM id="MAINFrequency" value="0.9"/></Other>)") },
        { "text that is not UTF-8 (found by fuzzing)", fromBase64 ("VkMyIckeJwA8tMk=") },
        { "markup that kept a general XML parser looping (found by fuzzing)",
          fromBase64 ("VkMyIVUKLwo8REQ+SSwhVgoKLwo8SUREREQsLElWQzIhVgoKLzw/Pjw/PkkvCjxERDxEREkKOwBAMiE=") },
        { "a lead byte without its continuation (found by fuzzing)",
          fromBase64 (
              "VkMyIVYKCi8KPApERERCRERERERERERERERJST5JLCwsLCwsLCwsLCwsLCwsRERESUlERD5JLCw8CkRERERESUk+ST4sLCzeLCxJPkks"
              "LCzx8fHx8fHxClZDNCF6CjwvCkREREwKIVZDMiFWCgovCjzsCkRERERECgpEREREREREREREREE+") },
        { "a good block ending in a broken character", withBrokenLastCharacter (saved) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The processor is not set up again between cases, since each one has to leave it as it
        // was. A case that does change something can therefore make later ones fail too.
        processor.setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_EQ (plainValues (processor), before);
    }
    // The size claims data that the pointer does not supply, so checking the size alone would not
    // be enough.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (plainValues (processor), before);
}

TEST_F (ProcessorStateTest, RestoresWhatItCanReadAndClampsToRanges)
{
    // One entry for each way a value can go: beyond the range, below it, good, between two steps,
    // not a finite number, or absent. 1e999 is too large for a double and reads as infinity. The
    // unknown id, the entry without an id and the element with another tag name have to be skipped
    // without ending the restore.
    const auto block = blockFromXml (R"(<Talvorine version="1.1.0">
        <PARAM id="MAINFrequency" value="7.5"/>
        <PARAM id="PTNShape" value="-4"/>
        <PARAM id="PTNSyncSpeed" value="3"/>
        <PARAM id="Drift" value="0.333"/>
        <PARAM id="MAINResonance" value="nan"/>
        <PARAM id="TONEColor" value="inf"/>
        <PARAM id="ENVSens" value="1e999"/>
        <PARAM id="INPUTLevel" value=""/>
        <PARAM id="OUTPUTLevel"/>
        <PARAM id="NoSuchParameter" value="0.5"/>
        <PARAM value="0.5"/>
        <SOMETHING id="PTNWidth" value="0.1"/>
    </Talvorine>)");

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // Starts from the old values, so parameters without a usable entry are expected to stay as
    // they were.
    auto expected = before;
    const auto indexOf = [] (const char* id)
    {
        // By text: the same literal may sit at two addresses.
        const auto found = std::find_if (ParameterIds::all.begin(), ParameterIds::all.end(),
                                         [id] (const char* candidate) { return std::strcmp (candidate, id) == 0; });
        // An id missing from the list would give an index one past the end, so only listed ids may
        // be passed.
        return static_cast<size_t> (found - ParameterIds::all.begin());
    };
    // 7.5 is clamped to the top of the range and -4 to the bottom, while 0.333 is rounded to the
    // nearest hundredth.
    expected[indexOf (ParameterIds::mainFrequency)] = 1.0f;
    expected[indexOf (ParameterIds::ptnShape)] = 0.0f;
    expected[indexOf (ParameterIds::ptnSyncSpeed)] = 3.0f;
    expected[indexOf (ParameterIds::drift)] = 0.33f;
    const auto restored = plainValues (processor);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1.0e-6f) << ParameterIds::all[i];
}

TEST (Utf8CheckTest, AcceptsOnlyStrictUtf8)
{
    const struct
    {
        // The overlong case writes a slash in two bytes where one is enough, the surrogate is
        // U+D800, and the last sequence is U+110000, one past the end of Unicode.
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        { "ascii", "<Talvorine/>", true },
        { "two-byte", "caf\xc3\xa9", true },
        { "four-byte", "\xf0\x9f\x8e\xb5", true },
        { "lead byte at the end", "abc\xc9", false },
        { "lead byte before ascii", "\xde,", false },
        { "lone continuation", "\x80", false },
        { "overlong", "\xc0\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "beyond unicode", "\xf4\x90\x80\x80", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), static_cast<int> (c.bytes.size())), c.valid) << c.name;
}
