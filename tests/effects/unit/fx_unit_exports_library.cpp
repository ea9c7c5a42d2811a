// A shared library made of the effect unit alone, exporting what the plugin
// library exports of it: the three descriptions of the unit's parameters.
// Everything it holds comes from brevilon_effect_exports and brevilon_effects.
