// The part of FluidSynth's API the sequencer device uses, for the browser build:
// fluid_web.cpp forwards it to FluidSynth compiled for the web (the npm package
// js-synthesizer's libfluidsynth), loaded with the SoundFont only when a sequencer is
// first opened. Handles are that library's own pointers, opaque on this side.
#pragma once

typedef struct _fluid_settings_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;
typedef void (*fluid_log_function_t)(int level, const char* message, void* data);

enum { FLUID_OK = 0, FLUID_FAILED = -1 };
enum { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG };
enum { FLUID_PLAYER_READY, FLUID_PLAYER_PLAYING, FLUID_PLAYER_STOPPING, FLUID_PLAYER_DONE };

fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data);
int fluid_is_soundfont(const char* filename);

fluid_settings_t* new_fluid_settings(void);
void delete_fluid_settings(fluid_settings_t* settings);
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double value);
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int value);
int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* value);

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings);
void delete_fluid_synth(fluid_synth_t* synth);
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets);
int fluid_synth_system_reset(fluid_synth_t* synth);
int fluid_synth_all_notes_off(fluid_synth_t* synth, int channel);
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout,
                            int roff, int rincr);

fluid_player_t* new_fluid_player(fluid_synth_t* synth);
void delete_fluid_player(fluid_player_t* player);
int fluid_player_add_mem(fluid_player_t* player, const void* buffer, unsigned long len);
int fluid_player_play(fluid_player_t* player);
int fluid_player_stop(fluid_player_t* player);
int fluid_player_seek(fluid_player_t* player, int ticks);
int fluid_player_get_status(fluid_player_t* player);
