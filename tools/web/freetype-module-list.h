/* The FreeType modules of the browser build: TrueType outlines and their hinting, the SFNT tables,
   the auto-hinter and the anti-aliasing renderer. No glyph names: the font has a Unicode map, and
   the names' table is a large part of FreeType. */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
