-- Drives Ardour headless as a user would: a session with one stereo track
-- whose test signal (test-signal.lua) feeds the plug-in, factory presets
-- loaded through Ardour's preset calls, controls read back, exports.
--   ardour7-lua session.lua FORMAT SESSION_DIR OUT_DIR
-- FORMAT is lv2 or vst3. Prints "control NAME VALUE" for every parameter
-- after loading "Screaming Ramp", and writes one export per render below.

local format, session_dir, out_dir = arg[1], arg[2], arg[3]
local rate = 48000
local seconds = 4

local function say (...)
	print (...)
	io.stdout:flush ()
end

ARDOUR.config ():set_hide_dummy_backend (false)
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (512)
assert (AudioEngine:start (false) == 0, "the engine does not start")

local session = create_session (session_dir, "talvorine", rate)
assert (session, "no session")
local track = session:new_audio_track (2, 2, nil, 1, "Talvorine",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()

local signal = ARDOUR.LuaAPI.new_luaproc (session, "Talvorine Test Signal")
assert (not signal:isnil (), "no test signal")
track:add_processor_by_index (signal, 0, nil, true)

local kind = format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
-- A preset given at insertion is loaded before the plug-in joins the track.
local processor = ARDOUR.LuaAPI.new_plugin (session, "Talvorine - Flux Crest", kind, "Ducking Filter")
assert (not processor:isnil (), "Ardour does not find the plug-in")
say ("inserted with Ducking Filter")
track:add_processor_by_index (processor, 1, nil, true)
local insert = processor:to_insert ()
local plugin = insert:plugin (0)

local function load_preset (name)
	local preset = plugin:preset_by_label (name)
	assert (preset, "no preset " .. name)
	assert (plugin:load_preset (preset), "loading " .. name .. " failed")
	say ("loaded " .. name)
	-- Hosts hear of the new values from the message loop and the next
	-- blocks; two seconds of silence settle every glide and ring before an
	-- export, as the renderer's do in compare.py.
	ARDOUR.LuaAPI.usleep (2000000)
end

local function export (name)
	local e = session:simple_export ()
	e:set_folder (out_dir)
	e:set_name (name)
	e:set_range (0, rate * seconds)
	-- 32-bit float WAV, from float-wav.preset
	assert (e:set_preset ("4b9d2f1e-6c3a-4e1b-9a57-3c0d8e2f7a61"), "no export preset")
	assert (e:run_export (), "export of " .. name .. " failed")
	say ("exported " .. name)
end

load_preset ("Screaming Ramp")
local automatable = insert:to_automatable ()
for parameter in automatable:all_automatable_params ():iter () do
	local control = automatable:automation_control (parameter, false)
	if control and (parameter:type () == ARDOUR.AutomationType.PluginAutomation
	                or parameter:type () == ARDOUR.AutomationType.PluginPropertyAutomation) then
		say (string.format ("control %s %.9g", control:name (), control:get_value ()))
	end
end

load_preset ("Envelope Wah")
export ("free")
load_preset ("Quarter Gate")
export ("quarter-gate")
load_preset ("Stereo Trance Gate")
export ("stereo-trance-gate")

close_session ()
say ("done")
