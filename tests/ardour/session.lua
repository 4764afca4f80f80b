-- Drives Ardour headless as a user would: factory presets loaded through
-- Ardour's preset calls, controls read back, automation switched to Touch
-- and then to Play, and the plug-in heard while the transport rolls.
--   ardour7-lua session.lua FORMAT SESSION_DIR OUT_DIR
-- FORMAT is lv2 or vst3. One track per render: the test signal
-- (test-signal.lua) feeds the plug-in, and a capture processor (capture.lua)
-- after it keeps what the plug-in plays, by transport position. Prints
-- "control NAME VALUE" for every parameter of a plug-in that loaded
-- "Screaming Ramp" and "played NAME VALUE" for every control of the first
-- render as its automation plays back, and writes OUT_DIR/NAME.wav for every
-- render below: the plug-in's output from transport position 0, as the
-- renderer's output lines up with its input (the plug-in's latency left in).

local format, session_dir, out_dir = arg[1], arg[2], arg[3]
local rate = 48000
local seconds = 4
local renders = {
	{ name = "free", preset = "Envelope Wah" },
	{ name = "quarter-gate", preset = "Quarter Gate" },
	{ name = "stereo-trance-gate", preset = "Stereo Trance Gate" },
}
-- capture.lua's layout of its shared memory.
local HEADER = 4

local function say (...)
	print (...)
	io.stdout:flush ()
end

local function wait_for (condition, seconds_at_most, what)
	for _ = 1, seconds_at_most * 100 do
		if condition () then
			return
		end
		ARDOUR.LuaAPI.usleep (10000)
	end
	error (what .. " within " .. seconds_at_most .. " s")
end

ARDOUR.config ():set_hide_dummy_backend (false)
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (512)
assert (AudioEngine:start (false) == 0, "the engine does not start")

local session = create_session (session_dir, "talvorine", rate)
assert (session, "no session")
local kind = format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2

local function new_luaproc (name)
	local processor = ARDOUR.LuaAPI.new_luaproc (session, name)
	assert (not processor:isnil (), "no " .. name)
	return processor
end

-- A track with the plug-in; with a test signal before it and a capture
-- after it when `heard`. Returns the plug-in's insert and the capture's
-- shared memory.
local function add_track (name, heard)
	local track = session:new_audio_track (2, 2, nil, 1, name,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	-- A preset given at insertion is loaded before the plug-in joins the track.
	local processor = ARDOUR.LuaAPI.new_plugin (session, "Talvorine - Flux Crest", kind, "Ducking Filter")
	assert (not processor:isnil (), "Ardour does not find the plug-in")
	if not heard then
		track:add_processor_by_index (processor, 0, nil, true)
		return processor:to_insert ()
	end
	track:add_processor_by_index (new_luaproc ("Talvorine Test Signal"), 0, nil, true)
	track:add_processor_by_index (processor, 1, nil, true)
	local capture = new_luaproc ("Talvorine Capture")
	track:add_processor_by_index (capture, 2, nil, true)
	return processor:to_insert (), capture:to_insert ():plugin (0):to_luaproc ():shmem ()
end

local function load_preset (insert, name)
	local plugin = insert:plugin (0)
	local preset = plugin:preset_by_label (name)
	assert (preset, "no preset " .. name)
	assert (plugin:load_preset (preset), "loading " .. name .. " failed")
	say ("loaded " .. name)
end

local read_back = add_track ("Read-back", false)
say ("inserted with Ducking Filter")
for _, render in ipairs (renders) do
	render.insert, render.shm = add_track (render.name, true)
end
say ("latency " .. renders[1].insert:signal_latency ())

load_preset (read_back, "Screaming Ramp")
for _, render in ipairs (renders) do
	load_preset (render.insert, render.preset)
end
-- The first render's controls go to Touch, as a user arms them to record:
-- rolling untouched writes the values they hold, which must be the preset's.
local first_render = renders[1].insert:to_automatable ()
local function plugin_controls (automatable)
	local controls = {}
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if control and parameter:type () == ARDOUR.AutomationType.PluginAutomation then
			controls[#controls + 1] = control
		end
	end
	return controls
end
for _, control in ipairs (plugin_controls (first_render)) do
	control:set_automation_state (ARDOUR.AutoState.Touch)
end

-- Ardour reads the new values back as it loads a preset, and the audio hears
-- them in the next blocks; two seconds of silence settle every glide and
-- ring before the transport rolls, as the renderer's do in compare.py.
ARDOUR.LuaAPI.usleep (2000000)

for _, control in ipairs (plugin_controls (read_back:to_automatable ())) do
	say (string.format ("control %s %.9g", control:name (), control:get_value ()))
end

-- One roll from position 0 for all renders.
local frames = seconds * rate
assert (session:transport_sample () == 0, "the transport is not at the start")
for _, render in ipairs (renders) do
	assert (render.shm:atomic_get_int (0) >= frames, "the capture is shorter than a render")
end
session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
wait_for (function () return session:transport_sample () >= frames end, 4 * seconds, "the transport did not roll")
session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
wait_for (function () return session:transport_stopped () end, 5, "the transport did not stop")
say ("rolled to " .. session:transport_sample ())

-- A 32-bit float WAV as wavfile.py reads it.
local function write_wav (path, left, right)
	local f = assert (io.open (path, "wb"))
	local bytes = frames * 8
	f:write ("RIFF", string.pack ("<I4", 36 + bytes), "WAVE",
	         "fmt ", string.pack ("<I4I2I2I4I4I2I2", 16, 3, 2, rate, rate * 8, 8, 32),
	         "data", string.pack ("<I4", bytes))
	for first = 1, frames, 1024 do
		local values = {}
		for i = first, math.min (first + 1023, frames) do
			values[#values + 1] = left[i]
			values[#values + 1] = right[i]
		end
		f:write (string.pack ("<" .. string.rep ("f", #values), table.unpack (values)))
	end
	f:close ()
end

for _, render in ipairs (renders) do
	local shm = render.shm
	local capacity = shm:atomic_get_int (0)
	-- The transport rolled from 0 without a jump and past the render's end.
	local first, ended, jumps = shm:atomic_get_int (1), shm:atomic_get_int (2), shm:atomic_get_int (3)
	assert (first == 0 and jumps == 0 and ended >= frames,
		string.format ("%s: the capture began at %d, ended at %d, with %d jumps", render.name, first, ended, jumps))
	write_wav (out_dir .. "/" .. render.name .. ".wav", shm:to_float (HEADER):array (),
	           shm:to_float (HEADER + capacity):array ())
	say ("captured " .. render.name)
end

-- Then to Play: what Touch wrote plays back while the transport rolls on.
for _, control in ipairs (plugin_controls (first_render)) do
	control:set_automation_state (ARDOUR.AutoState.Play)
end
session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
local from = session:transport_sample ()
wait_for (function () return session:transport_sample () >= from + rate // 2 end, 10, "the transport did not roll on")
for _, control in ipairs (plugin_controls (first_render)) do
	say (string.format ("played %s %.9g", control:name (), control:get_value ()))
end
session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
wait_for (function () return session:transport_stopped () end, 5, "the transport did not stop")

close_session ()
say ("done")
