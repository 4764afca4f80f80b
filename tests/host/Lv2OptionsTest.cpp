// Starts the built LV2 as a host does that brings its own idea of the
// options' types: straight through its descriptor, with the URID map, the
// options and the bounded block length that the plug-in asks for.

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
} // namespace

// Audacity 3.2 gives its block lengths, 64-bit values, the type atom:Int.
TEST (Lv2OptionsTest, StartsWhateverWidthTheHostGivesTheBlockLength)
{
    const Lv2Binary binary;
    const auto* descriptor = binary.descriptor();
    ASSERT_NE (descriptor, nullptr) << "no lv2_descriptor in " << TALVORINE_LV2_BUNDLE;

    const std::int32_t narrow = 512;
    const std::int64_t wide = 512;
    const struct
    {
        const char* name;
        const char* type;
        std::uint32_t size;
        const void* value;
    } cases[] = {
        { "32-bit atom:Int", LV2_ATOM__Int, sizeof (narrow), &narrow },
        { "64-bit atom:Int", LV2_ATOM__Int, sizeof (wide), &wide },
        { "atom:Long", LV2_ATOM__Long, sizeof (wide), &wide },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UridMap urids;
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), c.size, urids.map (c.type), c.value },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature{ LV2_URID__map, &urids.feature };
        const LV2_Feature optionsFeature{ LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* const features[] = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        const auto instance = descriptor->instantiate (descriptor, 48000.0, TALVORINE_LV2_BUNDLE, features);
        EXPECT_NE (instance, nullptr);
        if (instance != nullptr)
            descriptor->cleanup (instance);
    }
}
