// A small LV2 host on Debian's lilv, run against the built LV2 bundle the way an LV2 host such
// as Ardour or jalv drives it: URID map, options and bounded block lengths, audio and atom
// ports connected, settings sent as patch:Set messages and the root as a MIDI note, state saved
// and restored through lilv's state API. CORVANE_LV2_BUNDLE in the environment points it at
// another bundle (the package check points it at the installed one).
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Loads the LV2 bundle through lilv and checks its description, its audio path and its saved
// state. A Host supplies the world, the URID map and the feature list; an Instance created on it
// owns the buffers behind the ports, so the Host must outlive it. Each run turns a list of Message
// values into an atom sequence, readies the output buffer and calls the plug-in, after which the
// tests read the same buffers. For settings, the tests call the plug-in's save function, decode
// the text it stores into XML and compare the values found there with those sent.
constexpr const char* pluginUri = "urn:corvane:corvane";
constexpr double sampleRate = 48000.0;
// Announced to the plug-in as its largest block and used as the length of every audio buffer, so
// run() must not be asked for more frames. It is an int32_t because the option below passes its
// address as an atom Int.
constexpr int32_t maxBlockLength = 1024;
constexpr size_t atomBufferBytes = 16384; // more than the bundle's rsz:minimumSize

std::string bundlePath()
{
    // An empty variable counts as unset, so path.back() below does not meet an empty string from
    // the environment.
    const char* fromEnvironment = std::getenv ("CORVANE_LV2_BUNDLE");
    std::string path = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : CORVANE_LV2_BUNDLE;
    // lilv expects a bundle URI to end in a slash. The slash also makes the later prefix test
    // match whole directory names.
    if (path.back() != '/')
        path += '/';
    return path;
}

// The URI that names a parameter in a patch:Set message: "scale" becomes
// "urn:corvane:corvane:scale".
std::string parameterUri (const std::string& parameterId)
{
    return std::string (pluginUri) + ":" + parameterId;
}

//==============================================================================
/** The host's URID map and unmap; URIDs are positions in a list that only grows. */
class UridMap
{
public:
    // Both handles hold this object's address, so a map has to stay where it was built; the mutex
    // member already rules out copying and moving it.
    UridMap()
    {
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle handle, const char* uri)
        { return static_cast<UridMap*> (handle)->urid (uri); };
        unmap.handle = this;
        unmap.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
        { return static_cast<UridMap*> (handle)->uri (urid); };
    }

    // Returns the number a URI already has, or appends it and returns the new count, so the first
    // URI gets 1. LV2 reserves 0 for "no URID". The lock spans search and append, so two threads
    // mapping the same new URI get one number.
    LV2_URID urid (const char* uri)
    {
        const std::scoped_lock lock (mutex);
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }

    // The reverse of urid(): number 1 is entry 0, while 0 and numbers not yet handed out give
    // null. The pointer stays good after the lock is released, because strings are neither removed
    // nor moved.
    const char* uri (LV2_URID urid)
    {
        const std::scoped_lock lock (mutex);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};

private:
    std::mutex mutex;
    std::deque<std::string> uris; // a deque keeps the strings where they are as it grows
};

//==============================================================================
/** A lilv world holding only the bundle under test, and the features a host passes. */
class Host
{
public:
    // Loads one bundle rather than everything installed, so another copy of the plug-in on the
    // system cannot be tested by mistake. If the bundle lacks the plug-in's URI, plugin stays
    // null, and each test asserts on that before going further.
    Host()
        : world (lilv_world_new(), lilv_world_free)
    {
        const auto path = bundlePath();
        auto* bundle = lilv_new_file_uri (world.get(), nullptr, path.c_str());
        // Copied into a string here, because the text belongs to the node that is freed two lines
        // down.
        bundleUri = lilv_node_as_uri (bundle);
        lilv_world_load_bundle (world.get(), bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world.get(), pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri);
        lilv_node_free (uri);

        // An options array has no length; the zeroed last entry ends it. The value is passed by
        // address, which works because maxBlockLength lives as long as the program.
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                      urids.urid (LV2_ATOM__Int), &maxBlockLength },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        // featureList already holds the addresses of these members, so filling them in here
        // completes the list. The options vector must not be resized afterwards, as optionsFeature
        // keeps its data pointer.
        mapFeature = { LV2_URID__map, &urids.map };
        unmapFeature = { LV2_URID__unmap, &urids.unmap };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    }

    // A copy's featureList would be filled with pointers into the Host it was copied from.
    // Deleting the copy operations also leaves the class without a move.
    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    const LV2_Feature* const* features() const { return featureList; }

    // Makes a URI node that the Host keeps until it is destroyed, so callers can use it inline and
    // must not free it. Growth of the vector moves the owning pointers and leaves the nodes in
    // place.
    LilvNode* node (const char* uri)
    {
        return owned.emplace_back (lilv_new_uri (world.get(), uri), lilv_node_free).get();
    }

    std::unique_ptr<LilvWorld, void (*) (LilvWorld*)> world;
    std::string bundleUri;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;

private:
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    // LV2 hosts pass features as an array of pointers that ends with a null one.
    const LV2_Feature* featureList[5] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    // Declared after world, so the nodes are destroyed before the world they were made in.
    std::vector<std::unique_ptr<LilvNode, void (*) (LilvNode*)>> owned;
};

//==============================================================================
/** What the host sends in one block on the plug-in's atom input. */
struct Message
{
    enum class Kind
    {
        noteOn,
        setParameter
    };
    // Decides which fields count: a noteOn reads note, a setParameter reads parameterId and value.
    // The frame, an offset from the start of the block, is read for both.
    Kind kind;
    uint32_t frame = 0;
    int note = 0;
    std::string parameterId;
    float value = 0.0f;
};

Message noteOn (uint32_t frame, int note)
{
    return { Message::Kind::noteOn, frame, note, {}, 0.0f };
}

// The frame is fixed at 0, which stamps the change at the very start of its block.
Message setParameter (const std::string& id, float value)
{
    return { Message::Kind::setParameter, 0, 0, id, value };
}

/** One instance of the plug-in with every port connected to a buffer of the host's. */
class Instance
{
public:
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // If instantiation fails, the constructor returns early with a null instance and no channels,
    // and ok() tells the test so. Otherwise every port is connected before activation, so the
    // first run() finds its buffers in place.
    explicit Instance (Host& hostToUse)
        : host (hostToUse)
    {
        instance = lilv_plugin_instantiate (host.plugin, sampleRate, host.features());
        if (instance == nullptr)
            return;
        connectPorts();
        lilv_instance_activate (instance);
    }

    // Undoes the constructor in reverse order; LV2 wants an activated instance deactivated before
    // it is freed. A failed instantiation leaves nothing to undo.
    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool ok() const { return instance != nullptr; }
    size_t numMainInputs() const { return mainInputs.size(); }
    size_t numSidechainInputs() const { return sidechainInputs.size(); }
    size_t numOutputs() const { return outputs.size(); }

    // Gives access to the buffer the port is connected to. Samples may be changed, but resizing
    // the vector could leave the plug-in with a stale pointer.
    std::vector<float>& mainInput (size_t channel) { return mainInputs[channel]; }
    std::vector<float>& sidechainInput (size_t channel) { return sidechainInputs[channel]; }
    const std::vector<float>& output (size_t channel) const { return outputs[channel]; }

    // Runs one block of at most maxBlockLength frames. Both atom buffers are set up afresh each
    // time: otherwise the last block's messages would be sent again, and the output atom would
    // still carry what the plug-in wrote into it.
    void run (uint32_t numFrames, const std::vector<Message>& messages = {})
    {
        writeInputSequence (messages);
        prepareOutputSequence();
        lilv_instance_run (instance, numFrames);
    }

    /** The plug-in's own saved state: what it hands a host through the state interface. */
    std::map<std::string, std::string> savedProperties()
    {
        // Asks the plug-in for its state interface and calls save directly, without lilv's state
        // API in between. A plug-in without the interface yields an empty map, which
        // settingsInState() reports as no settings.
        const auto* state =
            static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        std::map<std::string, std::string> properties;
        if (state == nullptr)
            return properties;
        // The callback is a plain C function pointer, so its lambda cannot capture anything; this
        // struct carries the host and the result map through the handle argument instead.
        struct Saved
        {
            Host& host;
            std::map<std::string, std::string>& properties;
        } saved { host, properties };
        state->save (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
            {
                auto& into = *static_cast<Saved*> (handle);
                const auto* text = static_cast<const char*> (value);
                // Each value is read as text. strnlen stops at a terminating zero or at size,
                // whichever comes first, so the copy works with or without a terminator and does
                // not read past the value.
                into.properties[into.host.urids.uri (key)] = std::string (text, strnlen (text, size));
                return LV2_STATE_SUCCESS;
            },
            &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
        return properties;
    }

    LilvInstance* handle() { return instance; }

    // The host's side of the input control ports, which lilv's state API saves and restores.
    const void* controlInputValue (const char* symbol, uint32_t& size, uint32_t& type)
    {
        // Returns a pointer to the connected value itself, with its size and type filled in, or
        // null for a symbol that is not an input control port.
        const auto found = controlInputs.find (symbol);
        if (found == controlInputs.end())
            return nullptr;
        size = sizeof (float);
        type = host.urids.urid (LV2_ATOM__Float);
        return &found->second;
    }

    void setControlInput (const char* symbol, const void* value, uint32_t size, uint32_t type)
    {
        // Takes only a float for a known symbol and ignores anything else. The port is connected
        // to this very value, so the plug-in sees the change at its next run without reconnecting.
        const auto found = controlInputs.find (symbol);
        if (found != controlInputs.end() && size == sizeof (float) && type == host.urids.urid (LV2_ATOM__Float))
            std::memcpy (&found->second, value, sizeof (float));
    }

private:
    // Walks the ports by index and gives each a buffer by its class. Audio channels are numbered
    // in port order within their own group, so mainInput (0) is the first input port of the main
    // group.
    void connectPorts()
    {
        auto* audioPort = host.node (LV2_CORE__AudioPort);
        auto* atomPort = host.node (LV2_ATOM__AtomPort);
        auto* controlPort = host.node (LV2_CORE__ControlPort);
        auto* inputPort = host.node (LV2_CORE__InputPort);
        auto* groupProperty = host.node (LV2_PORT_GROUPS__group);
        auto* mainInputGroup = lilv_plugin_get_value (host.plugin, host.node (LV2_PORT_GROUPS__mainInput));

        for (uint32_t index = 0; index < lilv_plugin_get_num_ports (host.plugin); ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (host.plugin, index);
            const bool isInput = lilv_port_is_a (host.plugin, port, inputPort);
            void* buffer = nullptr;

            if (lilv_port_is_a (host.plugin, port, audioPort))
            {
                auto* group = lilv_port_get (host.plugin, port, groupProperty);
                // An audio input is main only if its group equals the plug-in's declared main
                // input group. With either of the two missing, it is counted as side-chain, and
                // the test's check for two main inputs fails.
                const bool isMain = group != nullptr && mainInputGroup != nullptr &&
                                    lilv_node_equals (group, lilv_nodes_get_first (mainInputGroup));
                lilv_node_free (group);
                auto& channels = ! isInput ? outputs : isMain ? mainInputs : sidechainInputs;
                // Adding a channel may move the inner vectors, but their samples stay at the same
                // address, so pointers given to earlier ports remain valid.
                buffer = channels.emplace_back (static_cast<size_t> (maxBlockLength), 0.0f).data();
            }
            else if (lilv_port_is_a (host.plugin, port, atomPort))
            {
                buffer = (isInput ? inputSequence : outputSequence).data();
            }
            else if (lilv_port_is_a (host.plugin, port, controlPort))
            {
                const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (host.plugin, port));
                LilvNode* defaultValue = nullptr;
                // Only the default is asked for; the two nulls skip minimum and maximum. A port
                // without a default starts at 0.
                lilv_port_get_range (host.plugin, port, &defaultValue, nullptr, nullptr);
                auto& value = isInput ? controlInputs[symbol] : controlOutputs[symbol];
                value = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                lilv_node_free (defaultValue);
                buffer = &value;
            }
            // A port of none of these classes is connected to null.
            lilv_instance_connect_port (instance, index, buffer);
        }
        lilv_nodes_free (mainInputGroup);
    }

    // Builds the block's input from the start of the buffer: a sequence head, then for each
    // message a time stamp followed by its atom. The forge keeps the enclosing sizes up to date
    // while a frame is open, so each frame is popped once its content is complete.
    void writeInputSequence (const std::vector<Message>& messages)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &host.urids.map);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inputSequence.data()), atomBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& message : messages)
        {
            lv2_atom_forge_frame_time (&forge, message.frame);
            if (message.kind == Message::Kind::noteOn)
            {
                // A note-on for the first MIDI channel with velocity 100. The atom call writes
                // just the header, with size 3; the write call adds the three bytes and pads them
                // to 8, so the next event starts aligned.
                const uint8_t bytes[] = { 0x90, static_cast<uint8_t> (message.note), 100 };
                lv2_atom_forge_atom (&forge, sizeof (bytes), host.urids.urid (LV2_MIDI__MidiEvent));
                lv2_atom_forge_write (&forge, bytes, sizeof (bytes));
            }
            else
            {
                LV2_Atom_Forge_Frame object;
                // The patch:Set object has two keys: the property, given as the URID of the
                // parameter's URI, and the new value as a float. It is popped before the next time
                // stamp, which would otherwise become part of the object.
                lv2_atom_forge_object (&forge, &object, 0, host.urids.urid (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, host.urids.urid (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, host.urids.urid (parameterUri (message.parameterId).c_str()));
                lv2_atom_forge_key (&forge, host.urids.urid (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, message.value);
                lv2_atom_forge_pop (&forge, &object);
            }
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    // The host offers the whole buffer as an empty chunk; the plug-in writes its sequence there.
    void prepareOutputSequence()
    {
        // The size tells the plug-in how much room follows the header: 16384 - 8 = 16376 bytes.
        auto* atom = reinterpret_cast<LV2_Atom*> (outputSequence.data());
        atom->type = host.urids.urid (LV2_ATOM__Chunk);
        atom->size = static_cast<uint32_t> (atomBufferBytes - sizeof (LV2_Atom));
    }

    Host& host;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> mainInputs, sidechainInputs, outputs;
    // Held as 64-bit words because atoms must be aligned to 8 bytes; 16384 bytes make 2048 words.
    std::vector<uint64_t> inputSequence = std::vector<uint64_t> (atomBufferBytes / sizeof (uint64_t));
    std::vector<uint64_t> outputSequence = std::vector<uint64_t> (atomBufferBytes / sizeof (uint64_t));
    std::map<std::string, float> controlInputs, controlOutputs; // a map's values stay where they are
};

//==============================================================================
// Reading the plug-in's saved state: JUCE hands the processor's state block over as text in
// its own base-64 form ("<bytes>.<digits>", six bits per digit, least significant bits first),
// and the block is Corvane's settings as XML behind an 8-byte header.
std::optional<std::string> decodeJuceBase64 (const std::string& text)
{
    static const std::string digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    // The number before the dot is the decoded length in bytes, needed because the digits alone
    // may carry a few bits too many.
    const auto numBytes = std::stoul (text.substr (0, dot));
    std::string bytes (numBytes, '\0');
    for (size_t i = dot + 1; i < text.size(); ++i)
    {
        const auto value = digits.find (text[i]);
        // One character outside the alphabet rejects the whole text.
        if (value == std::string::npos)
            return std::nullopt;
        for (size_t bit = 0; bit < 6; ++bit)
        {
            // Digit n covers bits 6n to 6n + 5 of the block. In "1.AA" each A has value 1, so the
            // first sets bit 0 and the second bit 6, which gives the byte 65. The two digits hold
            // 12 bits; the test against numBytes drops the last four.
            const auto position = (i - dot - 1) * 6 + bit;
            if (position < numBytes * 8 && ((value >> bit) & 1u) != 0)
                bytes[position / 8] = static_cast<char> (bytes[position / 8] | (1 << (position % 8)));
        }
    }
    return bytes;
}

// The values as they are sent to the plug-in and found again in its state. Field order matters,
// since both the test cases and settingsInState() fill the struct by position.
struct Settings
{
    float tuningSystem, scale, displayRange, noteSpelling;
    int root;
};

/** The quoted value that follows `opening` in `xml`, e.g. an attribute's after `name="`. */
std::optional<std::string> quotedValueAfter (const std::string& xml, const std::string& opening)
{
    const auto start = xml.find (opening);
    if (start == std::string::npos)
        return std::nullopt;
    // With latchedRootNote="55" in the XML and everything up to the first quote as the opening,
    // from lands on the first 5 and end on the closing quote, which gives "55". The first match in
    // the text wins, and a missing closing quote gives no value.
    const auto from = start + opening.size();
    const auto end = xml.find ('"', from);
    return end == std::string::npos ? std::nullopt : std::optional (xml.substr (from, end - from));
}

std::optional<Settings> settingsInState (const std::map<std::string, std::string>& properties)
{
    const auto found = properties.find (std::string (pluginUri) + ":StateString");
    if (found == properties.end())
        return std::nullopt;
    const auto block = decodeJuceBase64 (found->second);
    // A block of 8 bytes or fewer holds no more than the header, so there is no XML to read.
    if (! block.has_value() || block->size() <= 8)
        return std::nullopt;
    const std::string xml = block->substr (8);

    std::vector<float> values;
    // The order here must follow the fields of Settings, because the values are picked by index at
    // the end.
    for (const auto* id : { "tuningSystem", "scale", "displayRange", "noteSpelling" })
    {
        // The search is for literal text, so it relies on value coming directly after id in each
        // PARAM element. One parameter not found makes the whole result empty rather than partly
        // filled.
        const auto value = quotedValueAfter (xml, std::string ("<PARAM id=\"") + id + "\" value=\"");
        if (! value.has_value())
            return std::nullopt;
        values.push_back (std::stof (*value));
    }
    const auto root = quotedValueAfter (xml, "latchedRootNote=\"");
    if (! root.has_value())
        return std::nullopt;
    return Settings { values[0], values[1], values[2], values[3], std::stoi (*root) };
}

void expectSettings (const std::optional<Settings>& actual, const Settings& expected)
{
    // The assertion leaves only this function, which keeps the lines below from reading an empty
    // optional; the calling test carries on, already marked as failed.
    ASSERT_TRUE (actual.has_value()) << "no Corvane settings in the plug-in's saved state";
    EXPECT_EQ (actual->tuningSystem, expected.tuningSystem);
    EXPECT_EQ (actual->scale, expected.scale);
    EXPECT_EQ (actual->displayRange, expected.displayRange);
    EXPECT_EQ (actual->noteSpelling, expected.noteSpelling);
    EXPECT_EQ (actual->root, expected.root);
}

// Everything goes into one block at frame 0. The root travels as a note, since the plug-in latches
// it from MIDI and it is not among the parameters set here.
std::vector<Message> messagesSetting (const Settings& settings)
{
    return { setParameter ("tuningSystem", settings.tuningSystem), setParameter ("scale", settings.scale),
             setParameter ("displayRange", settings.displayRange), setParameter ("noteSpelling", settings.noteSpelling),
             noteOn (0, settings.root) };
}

// Compares the bytes because == would accept 0.0 for -0.0, one of the special values sent through.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

//==============================================================================
TEST (Lv2Host, BundleDescribesThePluginWithoutEmptyLinksOrUnnamedPresets)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "no " << pluginUri << " in " << bundlePath();

    auto* name = lilv_plugin_get_name (host.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Corvane");
    lilv_node_free (name);

    // An empty link in Turtle resolves to the file it is written in, and hosts show it as the
    // author's address; an author link may only lead out of the bundle.
    for (auto* link : { lilv_plugin_get_author_email (host.plugin), lilv_plugin_get_author_homepage (host.plugin) })
    {
        if (link == nullptr)
            continue;
        const std::string uri = lilv_node_as_uri (link);
        // rfind from position 0 can match only at the start, so a result of 0 means the link
        // begins with the bundle's URI. Any other link gives npos and passes.
        EXPECT_NE (uri.rfind (host.bundleUri, 0), 0u) << "author link into the bundle: " << uri;
        lilv_node_free (link);
    }

    // Every published preset needs a name: hosts list presets by their label.
    auto* presets = lilv_plugin_get_related (host.plugin, host.node (LV2_PRESETS__Preset));
    // Presets are optional: with none published the loop has nothing to visit and the check
    // passes.
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // Loads the data the bundle refers to for this preset, so that a label kept in the
        // preset's own file is found as well.
        lilv_world_load_resource (host.world.get(), preset);
        auto* labels = lilv_world_find_nodes (host.world.get(), preset, host.node (LILV_NS_RDFS "label"), nullptr);
        const std::string label = labels != nullptr && lilv_nodes_size (labels) > 0
                                      ? lilv_node_as_string (lilv_nodes_get_first (labels))
                                      : "";
        EXPECT_FALSE (label.empty()) << "preset without a name: " << lilv_node_as_uri (preset);
        lilv_nodes_free (labels);
    }
    lilv_nodes_free (presets);
}

// What hosts list the plug-in as: an analyser, with its second input pair named and marked as
// the side-chain, and no latency to report (it has none).
TEST (Lv2Host, BundleListsAnAnalyserWithANamedSideChainAndNoLatency)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "no " << pluginUri << " in " << bundlePath();

    auto* types = lilv_plugin_get_value (host.plugin, host.node (LILV_NS_RDF "type"));
    EXPECT_TRUE (lilv_nodes_contains (types, host.node (LV2_CORE__AnalyserPlugin)));
    lilv_nodes_free (types);

    EXPECT_FALSE (lilv_plugin_has_latency (host.plugin));

    struct Expected
    {
        const char* symbol;
        const char* name;
        bool sideChain;
    };
    const Expected ports[] = { { "audio_in_1", "Audio In 1", false },
                               { "audio_in_2", "Audio In 2", false },
                               { "audio_in_3", "Sidechain Left", true },
                               { "audio_in_4", "Sidechain Right", true } };
    for (const auto& expected : ports)
    {
        auto* symbol = lilv_new_string (host.world.get(), expected.symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, symbol);
        lilv_node_free (symbol);
        ASSERT_NE (port, nullptr) << expected.symbol;
        auto* name = lilv_port_get_name (host.plugin, port);
        EXPECT_STREQ (lilv_node_as_string (name), expected.name);
        lilv_node_free (name);
        // Checked in both directions: the side-chain pair must carry the property, and the main
        // pair must not.
        EXPECT_EQ (lilv_port_has_property (host.plugin, port, host.node (LV2_CORE_PREFIX "isSideChain")),
                   expected.sideChain)
            << expected.symbol;
    }
}

TEST (Lv2Host, AudioPassesThroughBitExactAtEveryBlockSize)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "no " << pluginUri << " in " << bundlePath();

    // What reaches a stereo plug-in on a track: a mono recording on one side only or on both,
    // or two independent channels. Special values go through too: the smallest subnormal,
    // negative zero and the largest float must come out with the same bits.
    enum class Source
    {
        monoLeftOnly,
        monoOnBoth,
        stereo
    };
    const struct
    {
        const char* name;
        Source source;
    } sources[] = { { "mono, left only", Source::monoLeftOnly },
                    { "mono on both channels", Source::monoOnBoth },
                    { "stereo", Source::stereo } };
    // Each list is repeated until the run is long enough. The last one changes size from block to
    // block, going straight from 1024 frames to 1 and back up.
    const std::vector<std::vector<uint32_t>> blockSizeRuns = {
        { 1 }, { 64 }, { 333 }, { 512 }, { static_cast<uint32_t> (maxBlockLength) }, { 480, 17, 1024, 1, 256, 1000 }
    };

    for (const auto& source : sources)
        for (const auto& blockSizes : blockSizeRuns)
        {
            SCOPED_TRACE (std::string (source.name) + ", first block size " + std::to_string (blockSizes.front()));
            Instance plugin (host);
            ASSERT_TRUE (plugin.ok());
            ASSERT_EQ (plugin.numMainInputs(), 2u);
            ASSERT_EQ (plugin.numOutputs(), 2u);

            // Seeded anew for every combination, so a failure can be repeated with the same
            // samples.
            std::mt19937 random (11);
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            const float specials[] = { std::numeric_limits<float>::denorm_min(), -0.0f,
                                       std::numeric_limits<float>::max() };
            int note = 48;
            uint32_t total = 0;
            // Stops at the first block boundary at or past 24000 frames: blocks of 1024 end after
            // 24 of them, at 24576.
            for (int block = 0; total < 24000; ++block)
            {
                const auto numFrames = blockSizes[static_cast<size_t> (block) % blockSizes.size()];
                for (uint32_t i = 0; i < numFrames; ++i)
                {
                    // The first three frames of every 997 take the special values. The count runs
                    // over the whole signal, so they fall at shifting places in a block: with 64
                    // frames, frame 997 is frame 37 of block 15. In the stereo case the right
                    // channel gets only random samples.
                    const auto left = (total + i) % 997 < 3 ? specials[(total + i) % 997] : sample (random);
                    const auto right = source.source == Source::monoLeftOnly ? 0.0f
                                       : source.source == Source::monoOnBoth ? left
                                                                             : sample (random);
                    plugin.mainInput (0)[i] = left;
                    plugin.mainInput (1)[i] = right;
                    // The side-chain gets its own noise, so any of it leaking into the outputs
                    // would break the comparison.
                    for (size_t ch = 0; ch < plugin.numSidechainInputs(); ++ch)
                        plugin.sidechainInput (ch)[i] = sample (random);
                }
                // Notes now and then move the root, and the settings change, while audio runs.
                std::vector<Message> messages;
                // Blocks 0, 7, 14 and so on carry messages. Notes start at 40 (48 % 24 + 40),
                // climb to 63 and wrap; the scale is the block number modulo 26, so it stays
                // within 0 to 25.
                if (block % 7 == 0)
                    messages = { noteOn (numFrames / 2, note++ % 24 + 40),
                                 setParameter ("scale", static_cast<float> (block % 26)) };
                plugin.run (numFrames, messages);

                // Compared before the next block overwrites the inputs. Matching frame for frame
                // also shows that the output is not delayed. The first mismatch ends the test
                // instead of reporting thousands.
                for (size_t ch = 0; ch < 2; ++ch)
                    for (uint32_t i = 0; i < numFrames; ++i)
                        ASSERT_TRUE (sameBits (plugin.output (ch)[i], plugin.mainInput (ch)[i]))
                            << "channel " << ch << ", frame " << total + i << ": in " << plugin.mainInput (ch)[i]
                            << ", out " << plugin.output (ch)[i];
                total += numFrames;
            }
        }
}

TEST (Lv2Host, StateSavedAndRestoredThroughLilvKeepsTheSettingsAndTheRoot)
{
    Host host;
    ASSERT_NE (host.plugin, nullptr) << "no " << pluginUri << " in " << bundlePath();

    // Each setting away from its default, at the ends of the choices and of the root's range.
    const Settings cases[] = {
        { 1.0f, 17.0f, 2.0f, 1.0f, 55 },
        { 1.0f, 25.0f, 1.0f, 1.0f, 36 },
        { 1.0f, 0.0f, 2.0f, 1.0f, 78 },
    };

    for (const auto& settings : cases)
    {
        SCOPED_TRACE ("scale " + std::to_string (settings.scale) + ", root " + std::to_string (settings.root));
        Instance original (host);
        ASSERT_TRUE (original.ok());
        original.run (256, messagesSetting (settings));
        // A second block with an empty sequence, so the state is read after the plug-in has run on
        // without the messages.
        original.run (256);
        // The settings must have arrived, or the round trip below would prove nothing.
        expectSettings (settingsInState (original.savedProperties()), settings);

        // The four nulls are directories for files belonging to a state; none are offered here.
        // lilv collects the plug-in's properties itself and asks the callback for each control
        // port's value, which comes from the Instance passed as user data.
        auto* state = lilv_state_new_from_instance (
            host.plugin, original.handle(), &host.urids.map, nullptr, nullptr, nullptr, nullptr,
            [] (const char* symbol, void* user, uint32_t* size, uint32_t* type)
            { return static_cast<Instance*> (user)->controlInputValue (symbol, *size, *type); },
            &original, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
        ASSERT_NE (state, nullptr);

        // Through text, as a host keeps it in a session file.
        char* text = lilv_state_to_string (host.world.get(), &host.urids.map, &host.urids.unmap, state,
                                           "urn:corvane:test:state", nullptr);
        // Freed before the text is parsed, so what is loaded below comes from the text alone.
        lilv_state_free (state);
        ASSERT_NE (text, nullptr);
        auto* loaded = lilv_state_new_from_string (host.world.get(), &host.urids.map, text);
        lilv_free (text);
        ASSERT_NE (loaded, nullptr);

        // A fresh instance that is sent no messages, so settings other than the defaults can reach
        // it only through the restored state.
        Instance restored (host);
        ASSERT_TRUE (restored.ok());
        // Control port values come back through setControlInput(), into buffers that are already
        // connected; the other properties go to the plug-in's own restore function.
        lilv_state_restore (
            loaded, restored.handle(),
            [] (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
            { static_cast<Instance*> (user)->setControlInput (symbol, value, size, type); },
            &restored, 0, host.features());
        lilv_state_free (loaded);

        // The restored root takes effect at the next block, as in a host that plays on.
        restored.run (256);
        // Read through the same path as before saving, so both ends of the round trip are compared
        // with the same expected values.
        expectSettings (settingsInState (restored.savedProperties()), settings);
    }
}
