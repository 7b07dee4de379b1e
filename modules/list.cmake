# The modules, one line each: tintora_module(<name> API <target interface
# version> GROUP "<group>"). API is 0x07300000 for a module that reads or
# makes arrays through libmx, 0 for one that needs only libmex; GROUP is the
# heading Contents.m and the package's INDEX list it under, in this order.
# Everything else follows this list (cmake/TintoraModuleList.cmake).
tintora_module(constrained_product API 0x07300000 GROUP "Sparse symmetric products")
tintora_module(halfstored_product API 0x07300000 GROUP "Sparse symmetric products")
tintora_module(rowcol_rescale API 0x07300000 GROUP "Sparse matrices")
tintora_module(ext_palmapper API 0x07300000 GROUP "Images")
tintora_module(unitarrays API 0 GROUP "Arrays")
