# The modules, one line each: tintora_module(<name> API <target interface
# version> GROUP "<group>" [OCTAVE_COMPLEX interleaved]). API is 0x07300000
# for a module that reads or makes arrays through libmx, 0 for one that needs
# only libmex; GROUP is the heading Contents.m and the package's INDEX list
# it under, in this order. OCTAVE_COMPLEX interleaved: its Octave module file
# takes complex arrays as Octave keeps them, parts interleaved, where every
# other flavour has them apart (worth it for a module whose work on complex
# arrays is a pass over them; the module reads both layouts through
# frame/host_array_views.h).
# Everything else follows this list (cmake/TintoraModuleList.cmake).
tintora_module(constrained_product API 0x07300000 GROUP "Sparse symmetric products")
tintora_module(halfstored_product API 0x07300000 GROUP "Sparse symmetric products")
tintora_module(rowcol_rescale API 0x07300000 GROUP "Sparse matrices" OCTAVE_COMPLEX interleaved)
tintora_module(ext_palmapper API 0x07300000 GROUP "Images")
tintora_module(unitarrays API 0 GROUP "Arrays")
