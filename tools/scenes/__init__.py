"""The generators of the shipped scenes, prefabs and sounds (their output is committed; the
game never runs them). `python3 tools/make_scenes.py` writes both flows.

Modules: `builders` (objects, materials, UI, cameras, output), `models` (buses, cars, people),
`city`, `traffic`, `levels`, `screens`, `sounds`, and one module per flow (`primary`,
`alternate`) that puts the scenes and build list of that flow together. Names starting
`alt_` (and `ALT_LEVELS`) are the alternate flow's builders where the primary flow has its own.
"""
