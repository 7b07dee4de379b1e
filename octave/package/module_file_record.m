## module_file_record (RECORD, VERSION, FOLDER, NAMES) writes RECORD, the
## record of the module files NAMES (one string, names apart by spaces) of
## FOLDER as the package's Makefile made them, which tintora_selftest checks
## each module file against before anything loads it: a comment line, then
## "<sha256> <size in bytes> <name>" per file, as
## cmake/TintoraFileRecord.cmake writes it. Octave's own hash gives the
## SHA-256, so installing needs no digest tool of the system's.
function module_file_record (record, version, folder, names)
  text = sprintf ("# Tintora %s: the module files as made here (SHA-256, size in bytes, name).\n", version);
  for name = strsplit (strtrim (names))
    file = fullfile (folder, name{1});
    fid = fopen (file, "r");
    if (fid < 0)
      error ("module_file_record: cannot read %s", file);
    endif
    bytes = fread (fid, Inf, "uint8=>char").';
    fclose (fid);
    text = [text, sprintf("%s %d %s\n", hash ("sha256", bytes), numel (bytes), name{1})];
  endfor
  fid = fopen ([record ".new"], "w");
  if (fid < 0 || fputs (fid, text) != 0 || fclose (fid) != 0)
    error ("module_file_record: cannot write %s", [record ".new"]);
  endif
  [moved, message] = rename ([record ".new"], record);
  if (moved != 0)
    error ("module_file_record: cannot write %s: %s", record, message);
  endif
endfunction
