// Starts the built LV2 straight through its descriptor, as hosts do that bring
// their own idea of the options' types or read the latency early: with the
// URID map, the options and the bounded block length that the plug-in asks
// for.

#include <juce_core/juce_core.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }

    LV2_URID_Map feature{ this, [] (LV2_URID_Map_Handle self, const char* uri)
                          { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::vector<std::string> uris;
};

// The plug-in's binary, loaded for as long as the test runs.
class Lv2Binary
{
public:
    Lv2Binary()
    {
        const auto binaries = juce::File (TALVORINE_LV2_BUNDLE).findChildFiles (juce::File::findFiles, false, "*.so");
        if (! binaries.isEmpty())
            handle = dlopen (binaries[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    }

    ~Lv2Binary()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    const LV2_Descriptor* descriptor() const
    {
        if (handle == nullptr)
            return nullptr;
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (handle, "lv2_descriptor"));
        return entry != nullptr ? entry (0) : nullptr;
    }

    Lv2Binary (const Lv2Binary&) = delete;
    Lv2Binary& operator= (const Lv2Binary&) = delete;

private:
    void* handle = nullptr;
};

// One started instance: its URIDs, options and features outlive it.
class Lv2Instance
{
public:
    Lv2Instance (const LV2_Descriptor& descriptorIn, double rate, const char* optionType, std::uint32_t optionSize,
                 const void* blockLength) :
        descriptor (descriptorIn)
    {
        options[0] = { LV2_OPTIONS_INSTANCE,   0,          urids.map (LV2_BUF_SIZE__maxBlockLength), optionSize,
                       urids.map (optionType), blockLength };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        handle = descriptor.instantiate (&descriptor, rate, TALVORINE_LV2_BUNDLE, features);
    }

    ~Lv2Instance()
    {
        if (handle != nullptr)
            descriptor.cleanup (handle);
    }

    LV2_Handle get() const noexcept { return handle; }

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

private:
    const LV2_Descriptor& descriptor;
    UridMap urids;
    LV2_Options_Option options[2]{};
    const LV2_Feature mapFeature{ LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature{ LV2_OPTIONS__options, options };
    const LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const features[4]{ &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    LV2_Handle handle = nullptr;
};

// The index the bundle's description gives the port with this symbol, or -1.
int portIndex (const char* symbol)
{
    const auto description = juce::File (TALVORINE_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    const auto port = description.indexOf ("lv2:symbol \"" + juce::String (symbol) + "\"");
    const auto index = description.indexOf (port, "lv2:index ");
    return port < 0 || index < 0 ? -1 : description.substring (index + 10).getIntValue();
}

constexpr std::int32_t kBlockLength = 512;
} // namespace

// Audacity 3.2 gives its block lengths, 64-bit values, the type atom:Int.
TEST (Lv2OptionsTest, StartsWhateverWidthTheHostGivesTheBlockLength)
{
    const Lv2Binary binary;
    const auto* descriptor = binary.descriptor();
    ASSERT_NE (descriptor, nullptr) << "no lv2_descriptor in " << TALVORINE_LV2_BUNDLE;

    const std::int64_t wide = kBlockLength;
    const struct
    {
        const char* name;
        const char* type;
        std::uint32_t size;
        const void* value;
    } cases[] = {
        { "32-bit atom:Int", LV2_ATOM__Int, sizeof (kBlockLength), &kBlockLength },
        { "64-bit atom:Int", LV2_ATOM__Int, sizeof (wide), &wide },
        { "atom:Long", LV2_ATOM__Long, sizeof (wide), &wide },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Lv2Instance instance (*descriptor, 48000.0, c.type, c.size, c.value);
        EXPECT_NE (instance.get(), nullptr);
    }
}

// A host that compensates the latency reads it after activation, before the
// first run (Audacity does).
TEST (Lv2OptionsTest, ReportsTheLatencyFromActivationOn)
{
    const Lv2Binary binary;
    const auto* descriptor = binary.descriptor();
    ASSERT_NE (descriptor, nullptr);
    const int latencyPort = portIndex ("latency");
    ASSERT_GE (latencyPort, 0);

    for (const auto& [rate, expected] : { std::pair (48000.0, 4.0f), std::pair (96000.0, 0.0f) })
    {
        SCOPED_TRACE (rate);
        const Lv2Instance instance (*descriptor, rate, LV2_ATOM__Int, sizeof (kBlockLength), &kBlockLength);
        ASSERT_NE (instance.get(), nullptr);
        float latency = -1.0f;
        descriptor->connect_port (instance.get(), static_cast<std::uint32_t> (latencyPort), &latency);
        descriptor->activate (instance.get());
        EXPECT_EQ (latency, expected);
        descriptor->deactivate (instance.get());
    }
}
