% The self-test's check of module files (octave/tintora_selftest.m.in): a
% module file is read as bytes and judged before the host ever sees it. A
% host maps a module file into memory as its headers describe it, so a file
% cut short ends the host with a bus error on its first touch of a missing
% page, and one made for another machine cannot run at all.

% The record of the module files as they were made: a struct with the
% names, sizes and SHA-256 digests, or [] and a note saying why there is
% none. Lines "<sha256> <size> <file name>"; lines starting with # are
% comments.
function [record, note] = read_record(folder, record_name)
record = [];
note = '';
file = fullfile(folder, record_name);
fid = fopen(file, 'r');
if fid < 0
  note = sprintf('no %s here: module files checked for their platform only, not for size and digest', record_name);
  return;
end
text = fread(fid, Inf, '*char')';
fclose(fid);
lines = regexp(text, '^([0-9a-f]{64}) +([0-9]+) +(\S+?)\s*$', 'tokens', 'lineanchors');
record = struct('name', record_name, 'files', {cell(1, numel(lines))}, ...
                'sizes', zeros(1, numel(lines)), 'digests', {cell(1, numel(lines))});
for i = 1:numel(lines)
  record.digests{i} = lines{i}{1};
  record.sizes(i) = str2double(lines{i}{2});
  record.files{i} = lines{i}{3};
end
if isempty(sha256_of(uint8([])))
  note = sprintf('this host computes no SHA-256: module files checked against %s by size only', record_name);
end
end

% What is wrong with the module file file_name in folder, each problem naming
% the file. Nothing for a missing file: the checks that follow report it.
function problems = file_problems(folder, file_name, record)
problems = {};
fid = fopen(fullfile(folder, file_name), 'r');
if fid < 0
  return;
end
bytes = fread(fid, Inf, '*uint8');
fclose(fid);
% A file the headers already condemn need not be held to the record too.
found = header_problems(bytes);
if isempty(found)
  found = record_problems(file_name, bytes, record);
end
for i = 1:numel(found)
  problems{end + 1} = sprintf('%s %s', file_name, found{i});
end
end

% Against the record: the file must be listed, with its size and digest.
function problems = record_problems(file_name, bytes, record)
problems = {};
if isempty(record)
  return;
end
% File names on Windows compare without regard to case.
if ispc
  k = find(strcmpi(record.files, file_name), 1);
else
  k = find(strcmp(record.files, file_name), 1);
end
if isempty(k)
  problems{1} = sprintf('is not listed in %s', record.name);
elseif numel(bytes) ~= record.sizes(k)
  problems{1} = sprintf('has %d bytes where %s records %d: cut short or replaced', ...
                        numel(bytes), record.name, record.sizes(k));
else
  digest = sha256_of(bytes);
  if ~isempty(digest) && ~strcmp(digest, record.digests{k})
    problems{1} = sprintf('has SHA-256 %s where %s records %s: altered or replaced', ...
                          digest, record.name, record.digests{k});
  end
end
end

% The SHA-256 of bytes in lower-case hex, or '' where the host has no digest
% function: Octave's built-in hash, or Java's MessageDigest in MATLAB.
function digest = sha256_of(bytes)
digest = '';
if exist('OCTAVE_VERSION', 'builtin') == 5
  digest = builtin('hash', 'sha256', char(bytes(:)'));
elseif usejava('jvm')
  engine = java.security.MessageDigest.getInstance('SHA-256');
  engine.update(typecast(bytes(:), 'int8'));
  digest = sprintf('%02x', typecast(engine.digest(), 'uint8'));
end
end

% Whether the bytes are a whole 64-bit module file for this platform: ELF
% (Linux) or PE (Windows) by their first bytes, the machine they were made
% for, and every part the headers place in the file within its length.
function problems = header_problems(bytes)
problems = {};
wanted = 'ELF (Linux)';
if ispc
  wanted = 'PE (Windows)';
end
if isempty(bytes)
  problem = 'is empty (0 bytes)';
elseif numel(bytes) >= 4 && isequal(double(bytes(1:4)'), [127 69 76 70])
  problem = layout_problem(bytes, 'ELF (Linux)', wanted, @elf_layout);
elseif numel(bytes) >= 2 && isequal(double(bytes(1:2)'), [77 90])
  problem = layout_problem(bytes, 'PE (Windows)', wanted, @pe_layout);
else
  problem = 'is no module file: neither an ELF nor a PE file';
end
if ~isempty(problem)
  problems{1} = problem;
end
end

% The first problem of a file in format, whose layout function gives its
% word size, machine and the end of its last part (NaN: the headers
% themselves are cut off).
function problem = layout_problem(bytes, format, wanted, layout)
problem = '';
here = this_machine();
if ~strcmp(format, wanted)
  problem = sprintf('is a %s file, not %s', format, wanted);
  return;
end
[bits, machine, needed] = layout(bytes);
if isnan(needed)
  problem = sprintf('is cut short: %d bytes do not hold its own headers', numel(bytes));
elseif bits ~= 64
  problem = sprintf('is a %d-bit file, not 64-bit', bits);
elseif ~isempty(here) && ~strcmp(machine, here)
  problem = sprintf('is made for %s, not for this %s machine', machine, here);
elseif needed > numel(bytes)
  problem = sprintf('is cut short: %d bytes, where its headers place parts up to byte %d', ...
                    numel(bytes), needed);
end
end

% ELF: class (byte 5: 2 for 64-bit), byte order (byte 6: 1, little-endian),
% machine (bytes 19-20), and the ends of the program headers' segments and
% of the section header table.
function [bits, machine, needed] = elf_layout(bytes)
bits = 32 * double(bytes(min(5, end)));
machine = machine_name(le(bytes, 18, 2), [62 183 3 40], 'ELF');
if bits ~= 64 || le(bytes, 5, 1) ~= 1
  needed = le(bytes, 0, 20);  % a 32-bit or big-endian file: its width is the problem
  return;
end
ph_offset = le(bytes, 32, 8);
ph_size = le(bytes, 54, 2);
ph_count = le(bytes, 56, 2);
ends = [64, le(bytes, 40, 8) + le(bytes, 58, 2) * le(bytes, 60, 2), ph_offset + ph_size * ph_count];
if ~any(isnan(ends))
  for i = 0:ph_count - 1
    at = ph_offset + i * ph_size;
    ends(end + 1) = le(bytes, at + 8, 8) + le(bytes, at + 32, 8);
  end
end
needed = last_end(ends);
end

% PE: the PE header's offset (bytes 61-64) and signature, its machine, the
% optional header's magic (0x20B: 64-bit) and the ends of the sections' data.
function [bits, machine, needed] = pe_layout(bytes)
pe = le(bytes, 60, 4);
magic = le(bytes, pe + 24, 2);
bits = 32 * (magic == 267) + 64 * (magic == 523);
machine = machine_name(le(bytes, pe + 4, 2), [34404 43620 332 452], 'PE');
sections = pe + 24 + le(bytes, pe + 20, 2);
count = le(bytes, pe + 6, 2);
ends = [sections + 40 * count, le(bytes, pe, 4)];
if ~any(isnan(ends)) && ends(2) ~= 17744  % 'PE' and two zero bytes
  ends(2) = NaN;
end
if ~any(isnan(ends))
  for i = 0:count - 1
    at = sections + 40 * i;
    ends(end + 1) = le(bytes, at + 20, 4) + le(bytes, at + 16, 4);
  end
end
needed = last_end(ends);
end

% The last of the ends, NaN if any is unknown.
function needed = last_end(ends)
if any(isnan(ends))
  needed = NaN;
else
  needed = max(ends);
end
end

% codes: the format's numbers for x86-64, ARM 64-bit, x86 and ARM.
function name = machine_name(code, codes, format)
names = {'x86-64', 'ARM 64-bit', '32-bit x86', '32-bit ARM'};
k = find(codes == code, 1);
if isempty(k)
  name = sprintf('%s machine %d', format, code);
else
  name = names{k};
end
end

% The little-endian unsigned integer of count bytes from offset (counted
% from 0), or NaN when the file ends first.
function value = le(bytes, offset, count)
if isnan(offset) || offset + count > numel(bytes)
  value = NaN;
else
  value = sum(double(bytes(offset + 1:offset + count)') .* 256 .^ (0:count - 1));
end
end

% This host's processor as machine_name names it, or '' when unknown (the
% machine is then not checked).
function name = this_machine()
c = lower(computer());
if ~isempty(strfind(c, 'x86_64')) || any(strcmp(c, {'glnxa64', 'pcwin64', 'maci64'}))
  name = 'x86-64';
elseif ~isempty(strfind(c, 'aarch64')) || ~isempty(strfind(c, 'arm64')) || strcmp(c, 'maca64')
  name = 'ARM 64-bit';
else
  name = '';
end
end
