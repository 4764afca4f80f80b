#include "processor/TalvorineAudioProcessor.h"

#include "dsp/ModulationRouting.h"
#include "dsp/RingOut.h"
#include "gui/WrappedTalvorineAudioProcessorEditor.h"
#include "processor/PlainNumber.h"
#include "processor/SimpleXml.h"
#include "processor/Utf8Check.h"

#include <cmath>

namespace
{
constexpr float kMinimumInternalRate = 44100.0f;
const juce::Identifier kVersionProperty{ "version" };
constexpr const char* kStateVersion = "1.1.0";

int internalRateFactorFor (float hostRate)
{
    return static_cast<int> (std::ceil (kMinimumInternalRate / hostRate));
}

// Rates a host should never send: they would make every coefficient
// meaningless, or raise one host sample to more internal samples than a
// chunk holds.
bool isUsableHostRate (double rate)
{
    const auto rate32 = static_cast<float> (rate);
    return std::isfinite (rate32) && rate32 * static_cast<float> (kChunkCapacity) >= kMinimumInternalRate;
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
    const double rate = isUsableHostRate (sampleRate) ? sampleRate : static_cast<double> (hostSampleRate);

    hostSampleRate = static_cast<float> (rate);
    internalRateFactor = internalRateFactorFor (hostSampleRate);
    const float internalRate = getInternalRate();

    for (auto& s : smoothers)
        s.prepare (internalRate);
    envelopeFollower.prepare (internalRate);
    patternModulator.prepare (internalRate);
    stereoFilter.prepare (internalRate);
    dcBlocker.prepare (internalRate);
    for (auto& follower : levelFollowers)
        follower.prepare (internalRate, kLevelFollowerHz);

    const int latency = stereoFilter.ladderRateFactor() != 1 ? kOversampledLatency : 0;
    for (auto& delay : bypassDelays)
        delay.prepare (latency);
    lastBlock = BlockKind::none;
    appliedControls = unappliedControls();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void TalvorineAudioProcessor::releaseResources() {}

void TalvorineAudioProcessor::reset()
{
    stereoFilter.reset();
    envelopeFollower.reset();
    dcBlocker.reset();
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
        const auto plain = juce::jlimit (range.start, range.end, static_cast<float> (value));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
}

bool TalvorineAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

float TalvorineAudioProcessor::getInternalRate() const noexcept
{
    return static_cast<float> (internalRateFactor) * hostSampleRate;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TalvorineAudioProcessor();
}
