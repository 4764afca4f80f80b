// A small LV2 host on lilv, the library most Linux hosts read plug-ins with:
// what a host finds in the built bundle and the preset bundle, how the
// plug-in and its UI start with the options a host gives them, and what they
// do with the control ports.

#include "processor/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr std::int32_t kBlockLength = 256;
constexpr std::uint32_t kAtomCapacity = 65536;
const std::string kStateKey = TALVORINE_LV2_URI ":StateString";

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        if (added)
            uris.push_back (uri);
        return it->second;
    }

    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature{ this, [] (LV2_URID_Map_Handle self, const char* uri)
                             { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature{ this, [] (LV2_URID_Unmap_Handle self, LV2_URID id)
                                 { return static_cast<UridMap*> (self)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// The widths a host may give an integer option: LV2 says atom:Int is 32
// bits, but Audacity 3.2 passes its 64-bit block lengths as atom:Int.
struct IntegerWidth
{
    const char* name;
    const char* type;
    std::uint32_t size;
};
constexpr IntegerWidth kIntegerWidths[]{ { "32-bit atom:Int", LV2_ATOM__Int, 4 },
                                         { "64-bit atom:Int", LV2_ATOM__Int, 8 },
                                         { "atom:Long", LV2_ATOM__Long, 8 } };

// The maximum block length as an option, in the width a host chose.
class BlockLengthOption
{
public:
    LV2_Options_Option option (UridMap& urids, const IntegerWidth& width) const
    {
        const void* value = width.size == sizeof (narrow) ? static_cast<const void*> (&narrow) : &wide;
        return { LV2_OPTIONS_INSTANCE,   0,    urids.map (LV2_BUF_SIZE__maxBlockLength), width.size,
                 urids.map (width.type), value };
    }

private:
    std::int32_t narrow = kBlockLength;
    std::int64_t wide = kBlockLength;
};

struct NodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// The two bundles a user installs, and nothing else from the machine.
class Lv2World
{
public:
    Lv2World()
    {
        for (const auto* bundle : { TALVORINE_LV2_BUNDLE, TALVORINE_LV2_PRESETS })
        {
            const Node uri (lilv_new_file_uri (world, nullptr, (std::string (bundle) + "/").c_str()));
            lilv_world_load_bundle (world, uri.get());
        }
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node (TALVORINE_LV2_URI).get());
    }

    ~Lv2World() { lilv_world_free (world); }

    Node node (const char* uri) const { return Node (lilv_new_uri (world, uri)); }

    bool hasProperty (const LilvPort* port, const char* property) const
    {
        return lilv_port_has_property (plugin, port, node (property).get());
    }

    const LilvPort* port (const char* symbol) const
    {
        const Node name (lilv_new_string (world, symbol));
        return lilv_plugin_get_port_by_symbol (plugin, name.get());
    }

    LilvWorld* const world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;
};

// The factory presets' values, from the source the preset files are built from.
std::map<std::string, std::map<std::string, double>> factoryPresetValues()
{
    std::map<std::string, std::map<std::string, double>> result;
    const auto source = juce::JSON::parse (juce::File (TALVORINE_PRESET_SOURCE));
    for (const auto& preset : *source["presets"].getArray())
        for (const auto& value : preset["values"].getDynamicObject()->getProperties())
            result[preset["name"].toString().toStdString()][value.name.toString().toStdString()] = value.value;
    return result;
}

// The plug-in's parameter values, read from the state it saves.
std::map<std::string, float> parametersInState (const std::string& savedState)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (savedState);
    // JUCE's binary XML: a magic number and a length, then the text.
    constexpr size_t header = 8;
    std::map<std::string, float> values;
    if (block.getSize() <= header)
        return values;
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + header,
                                              static_cast<int> (block.getSize() - header));
    if (const auto xml = juce::XmlDocument::parse (text))
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id").toStdString()] =
                static_cast<float> (param->getDoubleAttribute ("value"));
    return values;
}

// One running instance, every port connected as a host connects them: audio,
// empty event sequences, and a float per control port, an input at its
// default and an output at NaN until the plug-in writes it.
class Lv2Host
{
public:
    explicit Lv2Host (const Lv2World& worldIn, double rate = kRate, const IntegerWidth& width = kIntegerWidths[0]) :
        world (worldIn)
    {
        options[0] = blockLength.option (urids, width);
        instance = lilv_plugin_instantiate (world.plugin, rate, features);
        if (instance == nullptr)
            return;

        const auto count = lilv_plugin_get_num_ports (world.plugin);
        controls.resize (count, 0.0f);
        audio.resize (count, std::vector<float> (kBlockLength, 0.0f));
        sequences.resize (count, std::vector<std::uint8_t> (kAtomCapacity));
        const auto control = world.node (LV2_CORE__ControlPort);
        const auto atom = world.node (LV2_ATOM__AtomPort);
        std::vector<float> defaults (count);
        lilv_plugin_get_port_ranges_float (world.plugin, nullptr, nullptr, defaults.data());
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, i);
            if (lilv_port_is_a (world.plugin, port, control.get()))
            {
                controls[i] = defaults[i];
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (world.plugin, port, atom.get()))
                lilv_instance_connect_port (instance, i, sequences[i].data());
            else
                lilv_instance_connect_port (instance, i, audio[i].data());
        }
        lilv_instance_activate (instance);
    }

    ~Lv2Host()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    LilvInstance* get() const noexcept { return instance; }

    float& control (const char* symbol) { return controls[lilv_port_get_index (world.plugin, world.port (symbol))]; }

    void run()
    {
        for (std::uint32_t i = 0; i < sequences.size(); ++i)
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (sequences[i].data());
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, i);
            const auto isInput = lilv_port_is_a (world.plugin, port, world.node (LV2_CORE__InputPort).get());
            sequence->atom.type = isInput ? urids.map (LV2_ATOM__Sequence) : urids.map (LV2_ATOM__Chunk);
            sequence->atom.size = isInput ? sizeof (LV2_Atom_Sequence_Body) : kAtomCapacity - sizeof (LV2_Atom);
            sequence->body = { 0, 0 };
        }
        lilv_instance_run (instance, kBlockLength);
    }

    // What the plug-in saves through its state interface, as a host saves it.
    std::string savedState()
    {
        const auto* state =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        std::pair<UridMap*, std::string> saved{ &urids, {} };
        state->save (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, std::uint32_t key, const void* value, size_t size, std::uint32_t,
                std::uint32_t) -> LV2_State_Status
            {
                auto& [map, text] = *static_cast<std::pair<UridMap*, std::string>*> (handle);
                if (map->unmap (key) == kStateKey)
                    text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
                return LV2_STATE_SUCCESS;
            },
            &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return saved.second;
    }

    std::map<std::string, float> parameters() { return parametersInState (savedState()); }

    // Restores a preset's saved state only, leaving every port where it was:
    // as a host restores a project whose port values it did not keep.
    void restoreStateOnly (const LilvState* preset)
    {
        lilv_state_restore (preset, instance, nullptr, nullptr, 0, features);
    }

    UridMap urids;

private:
    const Lv2World& world;
    BlockLengthOption blockLength;
    LV2_Options_Option options[2]{};
    const LV2_Feature mapFeature{ LV2_URID__map, &urids.mapFeature };
    const LV2_Feature unmapFeature{ LV2_URID__unmap, &urids.unmapFeature };
    const LV2_Feature optionsFeature{ LV2_OPTIONS__options, options };
    const LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const features[5]{ &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<std::vector<std::uint8_t>> sequences;
};

class Lv2PortsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world = std::make_unique<Lv2World>(); }
    static void TearDownTestSuite() { world.reset(); }

    void SetUp() override { ASSERT_NE (world->plugin, nullptr) << "no " << TALVORINE_LV2_URI << " in the bundles"; }

    // The factory preset of that name, with its port values and its state.
    static LilvState* loadPreset (UridMap& urids, const std::string& name)
    {
        LilvState* found = nullptr;
        const auto presetClass = world->node (LV2_PRESETS__Preset);
        auto* presets = lilv_plugin_get_related (world->plugin, presetClass.get());
        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            lilv_world_load_resource (world->world, preset);
            auto* state = lilv_state_new_from_world (world->world, &urids.mapFeature, preset);
            if (state != nullptr && name == lilv_state_get_label (state) && found == nullptr)
                found = state;
            else
                lilv_state_free (state);
        }
        lilv_nodes_free (presets);
        return found;
    }

    static std::unique_ptr<Lv2World> world;
};

std::unique_ptr<Lv2World> Lv2PortsTest::world;

} // namespace

TEST_F (Lv2PortsTest, EveryParameterIsAnInputControlPort)
{
    const auto input = world->node (LV2_CORE__InputPort);
    const auto control = world->node (LV2_CORE__ControlPort);
    const auto* first = world->port (ParameterIds::table[0].id);
    ASSERT_NE (first, nullptr);

    for (const auto& row : ParameterIds::table)
    {
        SCOPED_TRACE (row.id);
        const auto* port = world->port (row.id);
        ASSERT_NE (port, nullptr);
        EXPECT_TRUE (lilv_port_is_a (world->plugin, port, input.get()));
        EXPECT_TRUE (lilv_port_is_a (world->plugin, port, control.get()));
        // In host order, one after the other.
        EXPECT_EQ (lilv_port_get_index (world->plugin, port),
                   lilv_port_get_index (world->plugin, first) + static_cast<std::uint32_t> (row.index));

        const Node name (lilv_port_get_name (world->plugin, port));
        EXPECT_STREQ (lilv_node_as_string (name.get()), row.name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (world->plugin, port, &defaultValue, &minimum, &maximum);
        const Node owned[]{ Node (defaultValue), Node (minimum), Node (maximum) };
        ASSERT_TRUE (defaultValue != nullptr && minimum != nullptr && maximum != nullptr);
        EXPECT_FLOAT_EQ (lilv_node_as_float (defaultValue), row.defaultValue);
        EXPECT_FLOAT_EQ (lilv_node_as_float (minimum), row.range.start);
        EXPECT_FLOAT_EQ (lilv_node_as_float (maximum), row.range.end);

        using Kind = ParameterIds::Kind;
        EXPECT_EQ (world->hasProperty (port, LV2_CORE__toggled), row.kind == Kind::toggle);
        EXPECT_EQ (world->hasProperty (port, LV2_CORE__enumeration), row.kind == Kind::choice);
        EXPECT_EQ (world->hasProperty (port, LV2_CORE__integer), row.kind == Kind::choice);

        // A choice's items, by their values.
        std::map<int, std::string> labels;
        auto* points = lilv_port_get_scale_points (world->plugin, port);
        LILV_FOREACH (scale_points, i, points)
        {
            const auto* point = lilv_scale_points_get (points, i);
            labels[lilv_node_as_int (lilv_scale_point_get_value (point))] =
                lilv_node_as_string (lilv_scale_point_get_label (point));
        }
        lilv_scale_points_free (points);
        if (row.kind == Kind::choice)
        {
            ASSERT_EQ (labels.size(), row.items.count);
            for (std::size_t item = 0; item < row.items.count; ++item)
                EXPECT_EQ (labels[static_cast<int> (item)], row.items.texts[item]);
        }
    }

    // Nothing is declared twice, as a patch property beside its port.
    auto* properties = lilv_world_find_nodes (world->world, lilv_plugin_get_uri (world->plugin),
                                              world->node (LV2_PATCH__writable).get(), nullptr);
    EXPECT_EQ (lilv_nodes_size (properties), 0u);
    lilv_nodes_free (properties);
}

// A host that applies port values only (Audacity) applies the whole preset.
TEST_F (Lv2PortsTest, EveryFactoryPresetCarriesEveryPortValue)
{
    const auto expected = factoryPresetValues();
    ASSERT_FALSE (expected.empty());

    for (const auto& [name, values] : expected)
    {
        SCOPED_TRACE (name);
        UridMap urids;
        auto* preset = loadPreset (urids, name);
        ASSERT_NE (preset, nullptr);

        // Port values as a host receives them: floats, by symbol.
        std::pair<UridMap*, std::map<std::string, float>> ports{ &urids, {} };
        lilv_state_emit_port_values (
            preset,
            [] (const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t type)
            {
                auto& [map, found] = *static_cast<std::pair<UridMap*, std::map<std::string, float>>*> (user);
                if (size == sizeof (float) && type == map->map (LV2_ATOM__Float))
                    found[symbol] = *static_cast<const float*> (value);
            },
            &ports);
        lilv_state_free (preset);

        ASSERT_EQ (ports.second.size(), values.size());
        for (const auto& [id, value] : values)
            EXPECT_FLOAT_EQ (ports.second[id], static_cast<float> (value)) << id;
    }
}

// A port applies when the host moves it; a port the host never moved leaves
// the parameter as a restored state set it (a project saved before the
// parameters were ports restores its sound).
TEST_F (Lv2PortsTest, PortsMoveTheParametersAndARestoredStateStaysUntilTheyDo)
{
    Lv2Host host (*world);
    ASSERT_NE (host.get(), nullptr);
    const auto defaults = host.parameters();
    ASSERT_EQ (defaults.size(), ParameterIds::count);

    host.control (ParameterIds::mainFrequency) = 0.3f;
    host.control (ParameterIds::toneSlope) = 2.0f;
    host.control (ParameterIds::harmonic) = 0.0f;
    host.run();
    auto moved = host.parameters();
    EXPECT_FLOAT_EQ (moved[ParameterIds::mainFrequency], 0.3f);
    EXPECT_FLOAT_EQ (moved[ParameterIds::toneSlope], 2.0f);
    EXPECT_FLOAT_EQ (moved[ParameterIds::harmonic], 0.0f);
    EXPECT_FLOAT_EQ (moved[ParameterIds::mainResonance], defaults.at (ParameterIds::mainResonance));

    const auto presetName = "Quarter Gate";
    const auto preset = factoryPresetValues().at (presetName);
    auto* state = loadPreset (host.urids, presetName);
    ASSERT_NE (state, nullptr);
    host.restoreStateOnly (state);
    lilv_state_free (state);
    host.run();
    for (const auto& [id, value] : host.parameters())
        EXPECT_FLOAT_EQ (value, static_cast<float> (preset.at (id))) << id << " after the restore";

    host.control (ParameterIds::mainResonance) = 0.9f;
    host.run();
    const auto after = host.parameters();
    EXPECT_FLOAT_EQ (after.at (ParameterIds::mainResonance), 0.9f);
    EXPECT_FLOAT_EQ (after.at (ParameterIds::mainFrequency),
                     static_cast<float> (preset.at (ParameterIds::mainFrequency)));

    // A port that holds no finite number is no value.
    for (const auto junk : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        host.control (ParameterIds::mainResonance) = junk;
        host.run();
        EXPECT_FLOAT_EQ (host.parameters().at (ParameterIds::mainResonance), 0.9f) << junk;
    }
}

// What the plug-in's UI sends its host: port writes and touches, in order.
struct UiHostRecord
{
    std::map<std::uint32_t, float> lastWrites;
    std::vector<std::pair<std::uint32_t, bool>> touches;
    std::vector<std::uint32_t> writeOrder;
};

// The plug-in's UI, opened for a running instance in an X window of ours as
// a host opens it, with an integer option of the given type and size.
class Lv2UiHost
{
public:
    Lv2UiHost (const Lv2World& world, Lv2Host& host, const IntegerWidth& width = kIntegerWidths[0])
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        // As a host's toolkit does: JUCE asks for window-manager properties
        // that a bare X server without a window manager does not have.
        previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 600, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        auto* uis = lilv_plugin_get_uis (world.plugin);
        const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        char* binaryPath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        char* bundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        // The same library the instance runs from, as the UI reaches the instance.
        library = dlopen (binaryPath, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
            descriptor = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) (0);

        options[0] = blockLength.option (host.urids, width);
        options[1] = { LV2_OPTIONS_INSTANCE,
                       0,
                       host.urids.map (LV2_UI__scaleFactor),
                       sizeof (float),
                       host.urids.map (LV2_ATOM__Float),
                       &scaleFactor };
        instanceAccess = { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (host.get()) };
        parentFeature = { LV2_UI__parent, reinterpret_cast<void*> (static_cast<std::uintptr_t> (parent)) };
        mapFeature = { LV2_URID__map, &host.urids.mapFeature };
        if (descriptor != nullptr)
            handle = descriptor->instantiate (
                descriptor, TALVORINE_LV2_URI, bundlePath,
                [] (LV2UI_Controller self, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                    const void* data)
                {
                    auto& recorded = *static_cast<UiHostRecord*> (self);
                    if (protocol == 0 && size == sizeof (float))
                    {
                        recorded.lastWrites[port] = *static_cast<const float*> (data);
                        recorded.writeOrder.push_back (port);
                    }
                },
                &record, &widget, features);
        lilv_free (binaryPath);
        lilv_free (bundlePath);
        lilv_uis_free (uis);
        if (handle != nullptr)
            idleInterface =
                static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    }

    ~Lv2UiHost()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        if (library != nullptr)
            dlclose (library);
        if (display == nullptr)
            return;
        XDestroyWindow (display, parent);
        XCloseDisplay (display);
        XSetErrorHandler (previousHandler);
    }

    bool hasDisplay() const noexcept { return display != nullptr; }
    bool started() const noexcept { return handle != nullptr && idleInterface != nullptr; }

    // The host's idle calls, in which the UI runs its events.
    void idle (int times = 5)
    {
        for (int i = 0; i < times; ++i)
        {
            XSync (display, False);
            idleInterface->idle (handle);
            usleep (2000);
        }
    }

    // The editor's size, from the window the UI gave us.
    std::pair<int, int> size() const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes (display, reinterpret_cast<Window> (widget), &attributes);
        return { attributes.width, attributes.height };
    }

    // A mouse drag in the editor, by XTest, from one point to another.
    void drag (int x, int y, int toX, int toY)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates (display, reinterpret_cast<Window> (widget), DefaultRootWindow (display), 0, 0, &rootX,
                               &rootY, &child);
        XTestFakeMotionEvent (display, -1, rootX + x, rootY + y, 0);
        idle();
        XTestFakeButtonEvent (display, 1, True, 0);
        idle();
        constexpr int steps = 10;
        for (int i = 1; i <= steps; ++i)
        {
            XTestFakeMotionEvent (display, -1, rootX + x + (toX - x) * i / steps, rootY + y + (toY - y) * i / steps, 0);
            idle();
        }
        XTestFakeButtonEvent (display, 1, False, 0);
        idle (20);
    }

    UiHostRecord record;

    Lv2UiHost (const Lv2UiHost&) = delete;
    Lv2UiHost& operator= (const Lv2UiHost&) = delete;

private:
    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
    Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Widget widget = nullptr;
    BlockLengthOption blockLength;
    float scaleFactor = 1.0f;
    LV2_Options_Option options[3]{};
    LV2UI_Touch touch{ &record, [] (LV2UI_Feature_Handle self, std::uint32_t port, bool grabbed)
                       { static_cast<UiHostRecord*> (self)->touches.emplace_back (port, grabbed); } };
    LV2_Feature instanceAccess{}, parentFeature{}, mapFeature{};
    const LV2_Feature idleFeature{ LV2_UI__idleInterface, nullptr };
    const LV2_Feature touchFeature{ LV2_UI__touch, &touch };
    const LV2_Feature optionsFeature{ LV2_OPTIONS__options, options };
    const LV2_Feature* const features[7]{ &instanceAccess, &parentFeature,  &mapFeature, &idleFeature,
                                          &touchFeature,   &optionsFeature, nullptr };
};

// Hosts that bring their own idea of the options' types, or read the
// latency early.
using Lv2OptionsTest = Lv2PortsTest;

// Audacity 3.2 gives its block lengths, 64-bit values, the type atom:Int.
TEST_F (Lv2OptionsTest, StartsWhateverWidthTheHostGivesTheBlockLength)
{
    for (const auto& width : kIntegerWidths)
    {
        SCOPED_TRACE (width.name);
        const Lv2Host host (*world, kRate, width);
        EXPECT_NE (host.get(), nullptr);
    }
}

// The UI starts whatever width the host gives its integer options.
TEST_F (Lv2OptionsTest, TheUiStartsWhateverWidthTheHostGivesItsIntegers)
{
    for (const auto& width : kIntegerWidths)
    {
        SCOPED_TRACE (width.name);
        Lv2Host host (*world);
        ASSERT_NE (host.get(), nullptr);
        Lv2UiHost ui (*world, host, width);
        if (! ui.hasDisplay())
            GTEST_SKIP() << "no display";
        EXPECT_TRUE (ui.started());
    }
}

// A host that compensates the latency reads it after activation, before the
// first run.
TEST_F (Lv2OptionsTest, ReportsTheLatencyFromActivationOn)
{
    for (const auto& [rate, expected] : { std::pair (48000.0, 4.0f), std::pair (96000.0, 0.0f) })
    {
        SCOPED_TRACE (rate);
        Lv2Host host (*world, rate);
        ASSERT_NE (host.get(), nullptr);
        EXPECT_EQ (host.control ("latency"), expected);
    }
}

// A running instance with its UI open, settled, nothing recorded yet.
class Lv2UiTest : public Lv2PortsTest
{
protected:
    void SetUp() override
    {
        Lv2PortsTest::SetUp();
        ASSERT_NE (host.get(), nullptr);
        ui = std::make_unique<Lv2UiHost> (*world, host);
        if (! ui->hasDisplay())
            GTEST_SKIP() << "no display";
        ASSERT_TRUE (ui->started());
        ui->idle();
        ui->record = {};
    }

    void TearDown() override { ui.reset(); }

    Lv2Host host{ *world };
    std::unique_ptr<Lv2UiHost> ui;
};

// The UI passes what changed other than through the ports (a restored state)
// on to the host's ports, so that the host's controls follow.
TEST_F (Lv2UiTest, TheUiPassesARestoredStateToTheHostsPorts)
{
    const auto before = host.parameters();
    auto* state = loadPreset (host.urids, "Quarter Gate");
    ASSERT_NE (state, nullptr);
    host.restoreStateOnly (state);
    lilv_state_free (state);
    ui->idle();

    for (const auto& [id, value] : host.parameters())
    {
        SCOPED_TRACE (id);
        const auto port = lilv_port_get_index (world->plugin, world->port (id.c_str()));
        const auto written = ui->record.lastWrites.find (port);
        if (std::abs (value - before.at (id)) > 0.0f)
        {
            ASSERT_NE (written, ui->record.lastWrites.end()) << "the host's port was not told";
        }
        if (written != ui->record.lastWrites.end())
        {
            EXPECT_FLOAT_EQ (written->second, value);
        }
    }
    EXPECT_TRUE (ui->record.touches.empty()) << "a restore is no gesture";
}

// A knob dragged in the editor touches its port for the length of the drag
// and writes the values it passes, as a host records automation from them.
TEST_F (Lv2UiTest, AKnobDraggedInTheEditorTouchesAndWritesItsPort)
{

    // The main frequency knob's centre, in the editor's design units.
    constexpr int designWidth = 1024, designHeight = 432, knobX = 668 + 72, knobY = 70 + 72;
    const auto [width, height] = ui->size();
    ASSERT_GT (width, 0);
    const int x = knobX * width / designWidth, y = knobY * height / designHeight;
    ui->drag (x, y, x, y - height / 6);

    const auto port = lilv_port_get_index (world->plugin, world->port (ParameterIds::mainFrequency));
    const std::vector<std::pair<std::uint32_t, bool>> touched{ { port, true }, { port, false } };
    EXPECT_EQ (ui->record.touches, touched);
    const auto written = ui->record.lastWrites.find (port);
    ASSERT_NE (written, ui->record.lastWrites.end()) << "the drag wrote no value";
    EXPECT_GT (written->second, 0.5f) << "dragged up from the default";
    EXPECT_FLOAT_EQ (host.parameters().at (ParameterIds::mainFrequency), written->second);
    for (const auto other : ui->record.writeOrder)
        EXPECT_EQ (other, port) << "only the dragged knob's port is written";
}
