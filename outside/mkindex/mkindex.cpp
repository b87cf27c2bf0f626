/*
 * Turns a Request into a new index file in two stages. First the request is checked by itself,
 * then against the data file found through the machine's file system; after that the directory is
 * made if needed and the file written. Refusals end the work while nothing has been changed,
 * whereas file system failures in the second stage throw std::runtime_error.
 */
#include "outside/mkindex/mkindex.h"

#include <stdexcept>

#include "formats/datrec.h"
#include "formats/idxdir.h"
#include "formats/text.h"
#include "platform/machine.h"

namespace mkindex {

std::string make_first_index(const Request& r) {
    if (r.fields.empty() || r.fields.size() > 6) throw Refusal("give 1 to 6 key fields");
    int sum = 0;
    for (const auto& f : r.fields) {
        if (f.length < 1 || f.length > 250) throw Refusal("a field length must be 1 to 250");
        if (f.position < 1 || f.position > 65535) throw Refusal("a field position must be 1 to 65535");
        sum += f.length;
    }
    // Fields of 10 and 6 bytes give K = 16, whether keylen is 0 or 16. Two fields of 200 and 100
    // pass the checks on each field, but their sum of 300 is stopped by the limit on K below.
    const int K = r.keylen == 0 ? sum : r.keylen;
    if (K != sum) throw Refusal("the key length must be the sum of the field lengths (" + std::to_string(sum) + ")");
    if (K < 1 || K > indexengine::kMaxKeyLen) throw Refusal("the key length must be 1 to 250");
    if (r.letter != 'I' && r.letter != 'J' && r.letter != 'K') throw Refusal("the letter must be I, J or K");
    const auto padded = formats::pad_83(r.data_file);
    if (!padded) throw Refusal("not an 8.3 name: " + r.data_file);
    // The directory naming takes the letter from a mask path's ending.
    const formats::IDXDIR names(*padded, r.letter == 'J' ? "X.MT1" : r.letter == 'K' ? "X.MI1" : "X.MSK");
    const auto dir = names.dir_name(r.index);
    const auto path = names.IDXPATH(r.index, 1);
    if (!dir || !path) throw Refusal("the index number must be 1 to 99");

    // The data file is there, and every key field lies within its records.
    auto& fs = platform::machine().fs();
    std::uint8_t attr = 0;
    // attr is tested only once the call has succeeded, and a directory of that name does not count
    // as a data file.
    if (fs.get_attributes(r.data_file, attr) != platform::DosErr::None || (attr & platform::attr::Directory) != 0)
        throw Refusal("there is no data file " + r.data_file);
    const auto L = formats::record_length_of_path(*padded);
    if (!L) throw Refusal("the extension of " + r.data_file + " gives no record length (such as .100, DT1, DT2, DI1)");
    // Positions count from 1, so the last byte is position + length - 1. In 100-byte records a
    // field 6,95 ends at 100 and fits, while 6,96 ends at 101 and is refused.
    for (const auto& f : r.fields)
        if (f.position + f.length - 1 > static_cast<int>(*L))
            throw Refusal("the key field " + std::to_string(f.length) + "," + std::to_string(f.position) + " ends at byte " +
                          std::to_string(f.position + f.length - 1) + ", past the " + std::to_string(*L) +
                          "-byte records of " + r.data_file);

    // Any error here is taken as a missing directory, and mkdir then reports what is really wrong.
    // A directory made here is still empty, so the refusal for an existing file further down can't
    // follow it.
    if (fs.get_attributes(*dir, attr) != platform::DosErr::None) {
        if (const auto e = fs.mkdir(*dir); e != platform::DosErr::None)
            throw std::runtime_error("cannot make the directory " + *dir + " (DOS error " + std::to_string(platform::code(e)) + ")");
    } else if ((attr & platform::attr::Directory) == 0) {
        throw Refusal(*dir + " exists and is not a directory");
    }
    if (!r.replace && fs.get_attributes(*path, attr) == platform::DosErr::None)
        throw Refusal(*path + " exists already (--replace overwrites it)");
    const std::string bytes = indexengine::new_index_bytes(K, r.unique, indexengine::make_keydesc(r.fields, r.skip_blank));
    const auto o = fs.create(*path, platform::attr::Archive);
    if (o.err != platform::DosErr::None)
        throw std::runtime_error("cannot create " + *path + " (DOS error " + std::to_string(platform::code(o.err)) + ")");
    // The handle is closed before the results are tested, so a failed write doesn't leave it open.
    // A short write counts as a failure too.
    const auto w = fs.write(o.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const auto c = fs.close(o.handle);
    if (w.err != platform::DosErr::None || w.done != bytes.size() || c != platform::DosErr::None)
        throw std::runtime_error("cannot write " + *path);
    return *path;
}

}  // namespace mkindex
