/*
 * Fits the BlockDriver's signal path into a JUCE processor and carries the parameters to and from
 * the host's saved state. Both process calls compare lastBlock with their own kind; on a bypass
 * switch they put the sound being left into fadeSource, make the new sound in the buffer and
 * crossfade. lastBlock and bypassDelays carry over from block to block, and prepareToPlay must
 * have set them and the driver up first.
 */
#include "processor/TalvorineAudioProcessor.h"

#include "dsp/ModulationRouting.h"
#include "dsp/RingOut.h"
#include "gui/WrappedTalvorineAudioProcessorEditor.h"
#include "processor/PlainNumber.h"
#include "processor/SimpleXml.h"
#include "processor/Utf8Check.h"

#include <cmath>
#include <utility>

namespace
{
const juce::Identifier kVersionProperty{ "version" };
constexpr const char* kStateVersion = "1.1.0";

// Rates a host should never send: they would make every coefficient
// meaningless, or raise one host sample to more internal samples than a
// chunk holds.
bool isUsableHostRate (double rate)
{
    // The test uses the float that prepare receives, since a double such as 1e300 is finite but
    // has no finite float. The product asks whether kChunkCapacity internal samples per host
    // sample reach the minimum rate.
    const auto rate32 = static_cast<float> (rate);
    return std::isfinite (rate32) && rate32 * static_cast<float> (kChunkCapacity) >= BlockDriver::kMinimumInternalRate;
}

// Every control's value as the audio thread reads it, written out in full so
// that the loads are not a loop.
template <size_t... index>
BlockDriver::Snapshot loadSnapshot (const std::array<std::atomic<float>*, sizeof...(index)>& values,
                                    std::index_sequence<index...>) noexcept
{
    // Each load is whole but the set is not: relaxed loads made during a preset change can return
    // some new values beside old ones.
    return { values[index]->load (std::memory_order_relaxed)... };
}

// Mixes `from` into the first numSamples of `to` along a straight line, the
// last sample all `to`.
void crossfade (const float* from, float* to, int numSamples)
{
    // With 4 samples the shares are 0.25, 0.5, 0.75 and 1. numSamples must be above zero, which
    // fadeFromSource sees to.
    const float step = 1.0f / static_cast<float> (numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const float share = static_cast<float> (i + 1) * step;
        to[i] = from[i] + (to[i] - from[i]) * share;
    }
}

// The XML text of a state block in JUCE's binary form: a magic number, the
// text's byte count, the text. Empty unless it is all there and valid UTF-8.
std::string_view stateText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 kMagic = 0x21324356;
    constexpr int kHeaderBytes = 8;
    if (data == nullptr || sizeInBytes <= kHeaderBytes || juce::ByteOrder::littleEndianInt (data) != kMagic)
        return {};
    const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    // JUCE ends the block with a zero byte that the count leaves out: 60 bytes of text make a
    // block of 69, and the count cuts the 61 after the header to 60. A count too large for a
    // signed int turns negative, and isValidUtf8 then returns false.
    const int length = juce::jmin (sizeInBytes - kHeaderBytes, declared);
    const auto* text = static_cast<const char*> (data) + kHeaderBytes;
    return isValidUtf8 (text, length) ? std::string_view (text, static_cast<size_t> (length)) : std::string_view();
}
} // namespace

TalvorineAudioProcessor::TalvorineAudioProcessor() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    parameters (*this, nullptr, "Talvorine", createParameterLayout())
{
    parameters.state.setProperty (kVersionProperty, kStateVersion, nullptr);
    // The pointers stay good as long as the tree lives, so the audio thread needs no lookup by
    // name. Slot i must belong to ParameterIds::all[i], because the index constants and the
    // snapshot rely on that order.
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = parameters.getRawParameterValue (ParameterIds::all[i]);
}

TalvorineAudioProcessor::~TalvorineAudioProcessor() = default;

const juce::String TalvorineAudioProcessor::getName() const
{
    return "Talvorine - Flux Crest";
}

void TalvorineAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // A bad rate keeps the last good preparation (44100 Hz before the first).
    const double rate = isUsableHostRate (sampleRate) ? sampleRate : static_cast<double> (driver.hostRate());
    driver.prepare (static_cast<float> (rate));

    // Read after prepare, then given to both the delays and the host, so that bypassed sound is
    // late by the amount the host makes up for.
    const int latency = driver.latencySamples();
    for (auto& delay : bypassDelays)
        delay.setDelay (latency);
    // With none, neither process call fades in its first block, as there is no earlier sound to
    // leave.
    lastBlock = BlockKind::none;
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void TalvorineAudioProcessor::releaseResources() {}

void TalvorineAudioProcessor::reset()
{
    driver.reset();
}

double TalvorineAudioProcessor::getTailLengthSeconds() const
{
    // Hosts ask at any time and from any thread, so this reads the controls'
    // atomics as they are now rather than the audio thread's state.
    namespace id = ParameterIds;
    const auto value = [this] (size_t index) { return parameterValues[index]->load (std::memory_order_relaxed); };
    const CutoffControls cutoff{ value (id::mainFrequencyIndex),
                                 value (id::modPtnIndex),
                                 value (id::modEnvIndex),
                                 value (id::driftIndex),
                                 value (id::envSensIndex),
                                 value (id::ptnEnvToIndex),
                                 id::isOn (value (id::harmonicIndex)) };
    return RingOut::seconds (value (id::mainResonanceIndex), lowestCutoff (cutoff));
}
bool TalvorineAudioProcessor::acceptsMidi() const
{
    return false;
}
bool TalvorineAudioProcessor::producesMidi() const
{
    return false;
}
bool TalvorineAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* TalvorineAudioProcessor::createEditor()
{
    return new WrappedTalvorineAudioProcessorEditor (*this);
}

bool TalvorineAudioProcessor::hasEditor() const
{
    return true;
}
int TalvorineAudioProcessor::getNumPrograms()
{
    return 1;
}
int TalvorineAudioProcessor::getCurrentProgram()
{
    return 0;
}
void TalvorineAudioProcessor::setCurrentProgram (int) {}
const juce::String TalvorineAudioProcessor::getProgramName (int)
{
    return {};
}
void TalvorineAudioProcessor::changeProgramName (int, const juce::String&) {}

void TalvorineAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TalvorineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    SimpleXmlDocument document;
    if (! readSimpleXml (stateText (data, sizeInBytes), document) ||
        document.root.tag != parameters.state.getType().toString().toStdString())
        return;

    // Parameters are set one by one and the saved tree is not swapped in: those the text does not
    // name keep their present values, unknown ids are skipped, and for a repeated id the last
    // readable value wins.
    for (const auto& entry : document.children)
    {
        const auto* id = entry.attribute ("id");
        const auto* text = entry.attribute ("value");
        auto* parameter =
            entry.tag == "PARAM" && id != nullptr ? parameters.getParameter (juce::String (*id)) : nullptr;
        double value = 0.0;
        if (parameter == nullptr || text == nullptr || ! parsePlainNumber (juce::String (*text), value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        // A saved value outside the range moves to the nearest end: 3 in a range of 0 to 1 becomes
        // 1. setValueNotifyingHost takes the normalised value, hence the conversion.
        const auto plain = juce::jlimit (range.start, range.end, static_cast<float> (value));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
}

bool TalvorineAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // Input must match output, so mono to stereo is refused and the signal path can work in place.
    return layouts.getMainInputChannelSet() == output;
}

void TalvorineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int channels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    // The fade must end within this block, because lastBlock becomes active at its end: a block of
    // 512 fades over its first 256 samples, one of 64 over all 64.
    const int fadeLength = lastBlock == BlockKind::bypassed ? std::min (buffer.getNumSamples(), kBypassFadeSamples) : 0;
    for (int c = 0; c < channels; ++c)
    {
        const float* input = buffer.getReadPointer (c);
        auto& delay = bypassDelays[static_cast<size_t> (c)];
        if (fadeLength > 0)
        {
            // The bypassed sound this block would have had, to fade out of.
            auto& delayed = fadeSource[static_cast<size_t> (c)];
            std::copy_n (input, fadeLength, delayed.begin());
            // Running a copy leaves the real delay where the last block ended, so the push below
            // feeds it this input once and not twice.
            auto delayFromHere = delay;
            delayFromHere.process (delayed.data(), fadeLength);
        }
        // Must come before runSignalPath overwrites the buffer; a later switch to bypass then
        // finds the latest dry input here.
        delay.push (input, buffer.getNumSamples());
    }

    runSignalPath (buffer);

    fadeFromSource (buffer, channels, fadeLength);
    lastBlock = BlockKind::active;
}

void TalvorineAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int channels = std::min ({ getTotalNumInputChannels(), buffer.getNumChannels(), 2 });
    const int fadeLength = lastBlock == BlockKind::active ? std::min (buffer.getNumSamples(), kBypassFadeSamples) : 0;
    if (fadeLength > 0)
    {
        // The effect's sound for the start of the block, to fade out of.
        std::array<float*, 2> wet{};
        for (int c = 0; c < channels; ++c)
        {
            wet[static_cast<size_t> (c)] = fadeSource[static_cast<size_t> (c)].data();
            std::copy_n (buffer.getReadPointer (c), fadeLength, wet[static_cast<size_t> (c)]);
        }
        // Refers to fadeSource's memory without copying, so the effect's output lands where
        // fadeFromSource reads it and `buffer` keeps the dry input.
        juce::AudioBuffer<float> wetBuffer (wet.data(), channels, fadeLength);
        // The driver runs for these samples alone; the bypassed blocks that follow do not call it.
        runSignalPath (wetBuffer);
    }

    for (int c = 0; c < channels; ++c)
        bypassDelays[static_cast<size_t> (c)].process (buffer.getWritePointer (c), buffer.getNumSamples());
    for (int c = channels; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    fadeFromSource (buffer, channels, fadeLength);
    lastBlock = BlockKind::bypassed;
}

void TalvorineAudioProcessor::fadeFromSource (juce::AudioBuffer<float>& buffer, int channels, int fadeLength) noexcept
{
    for (int c = 0; c < channels && fadeLength > 0; ++c)
        crossfade (fadeSource[static_cast<size_t> (c)].data(), buffer.getWritePointer (c), fadeLength);
}

void TalvorineAudioProcessor::runSignalPath (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;

    const int bufferChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    for (int channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), bufferChannels);
         ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto values = loadSnapshot (parameterValues, std::make_index_sequence<ParameterIds::count>());

    const int channels = std::min ({ getTotalNumInputChannels(), bufferChannels, 2 });
    driver.process (buffer.getArrayOfWritePointers(), channels, numSamples, values, readPlayHead());
}

HostTransport TalvorineAudioProcessor::readPlayHead() const
{
    // What the host leaves out keeps HostTransport's defaults, except the tempo, which becomes 0.
    // The two flags tell a missing play head from one without a position. JUCE allows this query
    // only during a process call.
    HostTransport transport;
    if (auto* head = getPlayHead())
    {
        transport.hasPlayHead = true;
        if (const auto info = head->getPosition())
        {
            transport.hasPosition = true;
            transport.bpm = info->getBpm().orFallback (0.0);
            transport.playing = info->getIsPlaying();
            if (const auto ppq = info->getPpqPosition())
                transport.beats = *ppq;
            if (const auto samples = info->getTimeInSamples())
                transport.samples = *samples;
        }
    }
    return transport;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TalvorineAudioProcessor();
}
