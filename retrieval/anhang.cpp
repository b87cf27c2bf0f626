#include "retrieval/anhang.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/idxdir.h"
#include "formats/text.h"
#include "lowlevel/dir.h"
#include "lowlevel/fenster.h"
#include "lowlevel/files.h"
#include "lowlevel/keyboard.h"
#include "lowlevel/strings.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "dialog/screen.h"
#include "retrieval/dialogs.h"
#include "retrieval/druck.h"
#include "retrieval/feldein.h"
#include "retrieval/frame.h"
#include "retrieval/hitlist.h"
#include "retrieval/project.h"
#include "retrieval/rcf.h"
#include "retrieval/search.h"
#include "retrieval/session.h"
#include "retrieval/state.h"
#include "retrieval/traps.h"
#include "retrieval/variant.h"

namespace retrieval {

using namespace platform::literals;

namespace {

constexpr auto kAbandonedExport = "Traitement abandonnée   #<Touche>#"_cp;
constexpr auto kAbandonedCompaction = "Traitement abandonnée  #<Touche>#"_cp;
constexpr std::size_t kPasswordLength = 12;

void upper_az(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

// Overwrites the text before it is let go.
void wipe(std::string& s) {
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

// ---- files beside a file -----------------------------------------------------------------------

// The files this program writes beside a file before they take its place: "~RET0001.TMP" and on
// (platform/dosfs.h). Each is held open from its creation until it is in place or removed, so one
// that no program holds open is left over from a program that was stopped.
constexpr std::string_view kTemporaryStem = "RET";

// Before this program writes beside `path`: the temporary files that stopped runs left there go
// (those another program holds open stay).
void remove_stale_temporaries(std::string_view path) {
    platform::machine().fs().remove_stale_temporaries(path, kTemporaryStem);
}

// A new empty file in the directory of `path`, open for reading and writing; nothing when none
// can be created.
struct Beside {
    std::string path;
    std::uint16_t handle = 0;
};
std::optional<Beside> create_beside(std::string_view path) {
    Beside b;
    const platform::DosFs::Opened o = platform::machine().fs().create_temporary(path, kTemporaryStem, b.path);
    if (o.err != platform::DosErr::None) return std::nullopt;
    b.handle = o.handle;
    return b;
}

bool write_all(std::uint16_t handle, std::string_view bytes) {
    std::uint16_t done = 0;
    std::int16_t status = 0;
    lowlevel::HWRITESTR(handle, bytes, done, status);
    return status == 0 && done == bytes.size();
}

// ---- the block copy both the export and the compaction run -----------------------------------

struct CopyJob {
    std::uint16_t from = 0, to = 0;  // read from the file pointer of `from`, written at that of `to`
    std::int64_t count = 0;          // records to read
    std::int32_t reclen = 0;
    std::int32_t in_records = 0, out_records = 0;  // the buffers, in records
    std::function<bool(std::string_view record)> take;
    bool unmark = false;  // taken records are written with a blank as their first byte
};
struct Copied {
    bool ok = true;
    std::int64_t read = 0, written = 0;
};

// Reads block by block, puts the taken records into the write buffer and writes it when full
// or when the last record was read, drawing the progress bar after each write. A read that
// brings nothing, a write that is short, or a DOS error fails the copy.
Copied copy_records(const CopyJob& job) {
    Copied c;
    const auto L = static_cast<std::size_t>(job.reclen);
    std::vector<std::uint8_t> in(static_cast<std::size_t>(job.in_records) * L), out(static_cast<std::size_t>(job.out_records) * L);
    std::size_t held = 0;
    std::int64_t to_read = job.count * job.reclen;
    const auto write_held = [&] {
        const auto n = static_cast<std::uint16_t>(held * L);
        std::uint16_t done = 0;
        std::int16_t status = 0;
        lowlevel::HWRITEBUF(job.to, out, n, done, status);
        if (status != 0 || done != n) c.ok = false;
        else c.written += static_cast<std::int64_t>(held);
        held = 0;
        FORTSCHRITT(24, 2, 78, c.read, job.count, 0x70);
    };
    while (to_read > 0 && c.ok) {
        std::uint16_t done = 0;
        std::int16_t status = 0;
        const auto want = static_cast<std::uint16_t>(std::min<std::int64_t>(to_read, static_cast<std::int64_t>(in.size())));
        lowlevel::HREADBUF(job.from, in, want, done, status);
        if (done == 0 || status > 0) {
            c.ok = false;
            break;
        }
        to_read -= done;
        const std::size_t records = done / L;
        for (std::size_t k = 0; k < records && c.ok; ++k) {
            const std::string_view record(reinterpret_cast<const char*>(in.data()) + k * L, L);
            ++c.read;
            if (job.take(record)) {
                std::copy(record.begin(), record.end(), out.begin() + static_cast<std::ptrdiff_t>(held * L));
                if (job.unmark) out[held * L] = static_cast<std::uint8_t>(formats::mark::Unmarked);
                ++held;
            }
            if (held == static_cast<std::size_t>(job.out_records) || (held > 0 && c.read == job.count)) write_held();
        }
        if (records * L != done) c.ok = false;  // a piece of a record: the file ended early
    }
    return c;
}

// Two buffers of whole records, neither larger than `records`: false when either cannot be had
// (its message has been shown).
bool size_buffers(std::int32_t reclen, std::int64_t records, std::int32_t& in, std::int32_t& out) {
    std::int32_t bytes = 0;
    PUFFERTEST(bytes, reclen, in);
    if (in == 0) return false;
    PUFFERTEST(bytes, reclen, out);
    if (out == 0) return false;
    const auto most = static_cast<std::int32_t>(std::clamp<std::int64_t>(records, 1, 65520));
    in = std::min(in, most);
    out = std::min(out, most);
    return true;
}

// Whether a term of the last search occurs anywhere in the data part of the upper-cased record.
bool holds_a_term(std::string_view record) {
    if (record.size() <= formats::kHeaderLength) return false;
    std::string data(record.substr(formats::kHeaderLength));
    lowlevel::UPCASEX(data, umlaut_pairs());
    for (const Term& t : session().term_table)
        if (!t.text.empty() && lowlevel::WILDFIND(1, data, t.text) != 0) return true;
    return false;
}

// ---- export ------------------------------------------------------------------------------------

enum class How { Overwrite, Append };

// Whether the target may be appended to: empty, or a whole number of records ending in an end
// record.
bool ends_in_end_record(std::uint16_t handle, std::int64_t size, std::int32_t reclen) {
    if (size == 0) return true;
    if (size < reclen || size % reclen != 0) return false;
    platform::DosFs& fs = platform::machine().fs();
    if (fs.seek(handle, size - reclen, 0).err != platform::DosErr::None) return false;
    char first = 0;
    const platform::DosFs::Transfer t = fs.read(handle, &first, 1);
    return t.err == platform::DosErr::None && t.done == 1 && first == formats::kEndRecordByte;
}

// Puts a file written beside `target` in its place, still held open until then; a file that
// cannot be put there is removed. false when it is not in place.
bool put_in_place(const Beside& tmp, std::string_view target, bool ok) {
    platform::DosFs& fs = platform::machine().fs();
    if (!ok) {
        fs.discard_temporary(tmp.handle, tmp.path);
        return false;
    }
    return fs.commit_temporary(tmp.handle, tmp.path, target) == platform::DosErr::None;
}

// The records into a new file beside the target, which then takes the target's place.
bool export_overwrite(CopyJob job, std::string_view target) {
    const std::optional<Beside> tmp = create_beside(target);
    if (!tmp) return false;
    job.to = tmp->handle;
    progress_track();
    bool ok = copy_records(job).ok;
    ok = ok && write_all(tmp->handle, formats::end_record(formats::endtext::Search, target, static_cast<std::size_t>(job.reclen)));
    return put_in_place(*tmp, target, ok);
}

// The records over the target's end record; on a failure the target is cut back to its old size
// and gets its old end record again. A note beside the target holds that old state from before
// the first record is written until the append is whole or undone, so that the next program to
// open the target undoes an append that a kill cut short (formats/appendnote.h).
bool export_append(CopyJob job, std::string_view target) {
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(std::string(target) + '\0', 2, kNetwork ? 3 : 0, h, err);
    if (err != 0) {
        lowlevel::HCLOSE(h);
        return false;
    }
    platform::DosFs& fs = platform::machine().fs();
    const std::int64_t size = fs.size(h).offset;
    if (size < 0 || !ends_in_end_record(h, size, job.reclen)) {
        lowlevel::HCLOSE(h);
        return false;
    }
    std::string old_end(size > 0 ? static_cast<std::size_t>(job.reclen) : 0, '\0');
    const std::int64_t start = size > 0 ? size - job.reclen : 0;
    bool ok = fs.seek(h, start, 0).err == platform::DosErr::None &&
              fs.read(h, old_end.data(), static_cast<std::uint32_t>(old_end.size())).done == old_end.size() &&
              fs.seek(h, start, 0).err == platform::DosErr::None;
    formats::AppendGuard note;
    if (!ok || !note.begin(fs, target, {"", static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(job.reclen), old_end})) {
        lowlevel::HCLOSE(h);
        return false;
    }
    job.to = h;
    progress_track();
    const Copied c = copy_records(job);
    ok = c.ok;
    if (ok && (size == 0 || c.written > 0))
        ok = write_all(h, formats::end_record(formats::endtext::Search, target, static_cast<std::size_t>(job.reclen)));
    bool whole = ok;
    if (!ok) {
        // Back to the old length, then the old end record again (both within the old size).
        whole = fs.seek(h, size, 0).err == platform::DosErr::None && fs.write(h, nullptr, 0).err == platform::DosErr::None &&
                (old_end.empty() || (fs.seek(h, start, 0).err == platform::DosErr::None && write_all(h, old_end)));
    }
    ok = fs.close(h) == platform::DosErr::None && ok;
    // Otherwise the note stays, and the next open of the target undoes the append: a data file
    // that could not be made sure on the disk is no export done either.
    if (whole && !note.done()) ok = false;
    return ok;
}

// ---- deletion ------------------------------------------------------------------------------------

// Whether index directories stand beside the data file (the letter by the mask's ending).
bool indexed(std::string_view data_path, std::string_view mask_path) {
    return lowlevel::SUBDIRCOUNT(formats::IDXDIR(data_path, mask_path).pattern()) > 0;
}

// Opens the list's result file again; false after "Traitement interrompu." (the list ends).
bool reopen(HitList& list) {
    std::int16_t err = 0;
    lowlevel::HOPEN(session().result_path + '\0', 2, 0, list.handle, err);
    if (err == 0) return true;
    lowlevel::HCLOSE(list.handle);
    list.handle = 0;
    tell("Traitement interrompu. #<Return>#");
    list.end = ListEnd::Failed;
    return false;
}

// " 5" (the marked records of the result file) and " 6" (records of the source file).
void delete_records(HitList& list, bool source) {
    Session& s = session();
    lowlevel::HCLOSE(list.handle);
    list.handle = 0;
    std::string status;
    if (source) {
        if (indexed(s.source_path, s.mask_path)) {
            tell(" Fichier est indexé. #<Return>#"_cp);
            reopen(list);
            return;
        }
        if (refuse_write(s.source_path, s.reclen)) {
            reopen(list);
            return;
        }
        std::string answer;
        if (!PASSWORT(answer)) {  // Escape: back to the list without a word
            reopen(list);
            return;
        }
        if (!password_accepted(answer)) {
            tell(" Mod de passe erroné. #<Return>#"_cp);
            reopen(list);
            return;
        }
        std::int64_t count = formats::record_count(
            static_cast<std::uint64_t>(std::max(lowlevel::FILESIZE(s.source_path), 0)), static_cast<std::uint32_t>(s.reclen));
        UMKOPIE(s.source_path, s.reclen, count, status, true);
    } else {
        if (refuse_write(s.result_path, s.reclen)) {
            reopen(list);
            return;
        }
        std::int64_t count = list.pos.R;
        UMKOPIE(s.result_path, s.reclen, count, status, false);
        if (count == 0) {
            list.end = ListEnd::FollowUp;
            return;
        }
        list.pos.R = count;
    }
    if (!reopen(list)) return;
    // The list from its first record, its page worked out again from the record count.
    draw_list_size((list.pos.R + 1) * s.reclen);
    draw_list_status();
    list.pos.T = 1;
    list.pos.r = kFirstRow;
    list.reload();
}

}  // namespace

std::vector<std::string> annex_lines(int variant) {
    return {"",
            " 1 Sauveg'de Fich. de rechche",
            " 2 Imprimez Fich. de rechche",
            "",
            " 3 Records marqués Sauveg'de"_cp,
            " 4 Éffacer records marqués"_cp,
            variant == 5 ? std::string("   Sätze in QUELLDATEI löschen "_cp) : std::string(),
            " 5 Records marqués réprod."_cp,
            " 6 Records sans marques: réprod."_cp,
            "",
            " 7 Records marqués imprim"_cp,
            " 8 Fin "};
}

std::vector<std::int16_t> annex_marks(int variant, std::string_view mode) {
    const std::int16_t copies = mode == "RF" ? 0 : 1;
    return {0, 0, 0, 1, 0, 0, static_cast<std::int16_t>(variant == 5 ? 0 : 1), copies, copies, 1, 0, 0};
}

void ANHANGMENU(std::string& choice, std::int16_t /*locationflag*/, std::string_view mode) {
    std::vector<std::string> lines = annex_lines(session().variant);
    std::vector<std::int16_t> marks = annex_marks(session().variant, mode);
    std::vector<std::string> params(21);
    params[0] = "-1!";
    params[1] = std::to_string(dialog::longest(lines) + 2);
    params[2] = "35";
    params[3] = "10";
    params[4] = "18";
    params[7] = "1";
    params[8] = "-1";
    params[9] = "0";
    params[10] = "0";
    params[11] = "menuzusatz";
    params[12] = "2";
    std::int16_t selection = 0;
    do {
        selection = static_cast<std::int16_t>(dialog::number_of(choice));
        LISTWAHL(lines, marks, params, selection);
    } while (selection > 1000);
    choice = selection == 0 ? "esc" : dialog::number_text(selection);
}

void NAMEINGABE(std::string_view drive, std::string_view dir, std::string& name, std::string_view templ,
                std::string& result, std::string_view position) {
    const auto row = static_cast<std::int16_t>(dialog::number_of(position.substr(0, 2)));
    const auto column = static_cast<std::int16_t>(dialog::number_of(position.substr(2, 2)));
    const std::uint8_t attr = state().colours.line.attr;
    FENSTERBLATT(std::string(position) + "3010", "Indiquer nom fichier", "\x1A \x1B   ESC= Fin ");
    std::string hint;
    ZENTRFELD("caract.admis: 0-9 A-Z a-z -", 30, hint);
    dialog::put_text(row + 3, column, hint, attr);
    dialog::put_text(row + 5, column + 4, "Fichier", attr);
    lowlevel::FRAMEDRAW(static_cast<std::int16_t>(row + 4), static_cast<std::int16_t>(column + 11),
                        static_cast<std::int16_t>(row + 6), static_cast<std::int16_t>(column + 24), 1, attr);

    std::string t(templ);
    bool reset = false;
    if (name.size() != 12) {
        name = "        .   ";
        t = std::string("■■■■■■■■.■■■"_cp);
        reset = true;
    }
    for (;;) {
        std::int16_t cursor = reset || name[0] == ' ' ? 1 : 2;
        std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-", key, change;
        FELDEINGABE(static_cast<std::int16_t>(row + 5), static_cast<std::int16_t>(column + 12), cursor, "NBN", 0, name, t,
                    allowed, "5", "", "", key, change);
        if (key == "f5") {
            result = "f5";
            FENSTERZU();
            return;
        }
        // A name or extension left blank, and a name the file layer cannot take (a blank before
        // or inside it), is asked again.
        if (LEERTEST(name.substr(0, 8)) == 0 && LEERTEST(name.substr(9)) == 0 &&
            platform::DosFs::valid_83(platform::DosFs::trim_component(name)))
            break;
    }
    std::string status;
    DATEITEST(std::string(drive) + ":" + std::string(dir) + name, status);
    if (status == "ABBRUCH") {
        result = "ABBRUCH";
    } else if (status == "VORHANDEN") {
        std::string shown;
        ZENTRFELD("fichier existe déjà "_cp, 30, shown);
        dialog::put_text(row + 7, column, shown, 0x4E);
        platform::machine().sound(500, 1);
        WARTEZEIT(1);
        result = "ALT";
    } else {
        result = "NEU";
    }
    FENSTERZU();
}

void UEBERSCHR(std::string_view name, std::string& result) {
    std::vector<std::string> items = {std::string(name), " Réécrire"_cp, " Nouvelle donnée"_cp, " Rajouter", " Interruption", ""};
    std::string choice = "2";
    WAHLMENU(items, 30, 10, choice, "1", "-1", "3", "2");
    if (choice == items[1]) result = "UEBERSCHREIBEN";
    else if (choice == items[2]) result = "NEUE WAHL";
    else if (choice == items[3]) result = "ANHAENGEN";
    else result = "ABBRUCH";
}

void SATZEXPORT(bool marked, std::string_view /*mode*/, std::string_view resultpath, char datadrive, std::string_view datadir,
                std::string_view extension, std::int32_t reclen, std::int64_t count, std::string& status) {
    const Session& s = session();
    status = "OK";
    const std::string drive(1, datadrive);
    std::string name = "        ." + std::string(extension);
    const std::string templ = std::string("■■■■■■■■."_cp) + std::string(extension);

    // 1-2. The target and what to do with it.
    How how = How::Overwrite;
    std::string path;
    for (;;) {
        std::string result;
        NAMEINGABE(drive, datadir, name, templ, result, "0742");
        if (result == "f5" || result == "ABBRUCH") {
            status = "f5";
            return;
        }
        upper_az(name);
        path = drive + ":" + std::string(datadir) + name;
        if (result == "NEU") break;
        if (same_file(path, s.data_path) || same_file(path, s.source_path) || same_file(path, resultpath)) {
            tell("Fichier départ identique celui visé # #<Return>#"_cp);
            continue;
        }
        std::string answer;
        UEBERSCHR(name, answer);
        if (answer == "ABBRUCH") {
            status = "f5";
            return;
        }
        if (answer == "UEBERSCHREIBEN") break;
        if (answer == "ANHAENGEN") {
            how = How::Append;
            break;
        }
    }
    remove_stale_temporaries(path);
    if (refuse_write(path, reclen)) {
        status = "f5";
        return;
    }

    // 3-4. The buffers and the result file.
    CopyJob job;
    job.count = count;
    job.reclen = reclen;
    job.unmark = marked;
    job.take = [marked](std::string_view r) { return !marked || r[0] == formats::mark::Marked; };
    if (!size_buffers(reclen, count, job.in_records, job.out_records)) {
        status = "ABBRUCH";
        return;
    }
    std::int16_t err = 0;
    lowlevel::HOPEN(std::string(resultpath) + '\0', 0, 0, job.from, err);

    // 5-8. The copy.
    const bool ok = err == 0 && (how == How::Overwrite ? export_overwrite(job, path) : export_append(job, path));
    lowlevel::HCLOSE(job.from);
    if (!ok) {
        tell(kAbandonedExport);
        status = "ABBRUCH";
        return;
    }
    tell(std::string("Sauvegardé dans: "_cp) + std::string(formats::last_chars(path, 12)) + "# #");
}

void UMKOPIE(std::string_view path, std::int32_t reclen, std::int64_t& count, std::string& status, bool termmode) {
    status = "OK";
    remove_stale_temporaries(path);
    CopyJob job;
    job.count = count;
    job.reclen = reclen;
    if (termmode) job.take = [](std::string_view r) { return !holds_a_term(r); };
    else job.take = [](std::string_view r) { return r[0] != formats::mark::Marked; };
    if (!size_buffers(reclen, count, job.in_records, job.out_records)) {
        status = "ABBRUCH";
        return;
    }
    platform::DosFs& fs = platform::machine().fs();
    std::int16_t err = 0;
    lowlevel::HOPEN(std::string(path) + '\0', 2, 0, job.from, err);  // held alone until the end
    // The records the file holds now it is held: none that another program added since the count
    // was taken is lost, and none is read past the file's end.
    const platform::DosFs::Position size = fs.size(job.from);
    if (err == 0 && size.err == platform::DosErr::None)
        job.count = formats::record_count(static_cast<std::uint64_t>(size.offset), static_cast<std::uint32_t>(reclen));
    std::optional<Beside> tmp;
    if (err == 0 && size.err == platform::DosErr::None) tmp = create_beside(path);
    bool ok = tmp.has_value();
    Copied c;
    if (ok) {
        job.to = tmp->handle;
        progress_track();
        c = copy_records(job);
        ok = c.ok && write_all(tmp->handle, formats::end_record(formats::endtext::Compaction, path, static_cast<std::size_t>(reclen)));
        ok = put_in_place(*tmp, path, ok);
    }
    lowlevel::HCLOSE(job.from);
    if (!ok) {
        tell(kAbandonedCompaction);
        status = "ABBRUCH";
        return;
    }
    count = c.written;
}

bool PASSWORT(std::string& result) {
    constexpr std::uint8_t attr = 0x1E;  // yellow on blue
    constexpr std::int16_t top = 8, left = 30, input_row = 11, input_column = 47;
    lowlevel::FENSTER(0, 1, 0, top, left, top + 4, left + 34, 0, 0, 0, 0);
    const std::string rule(33, '\xC4');
    dialog::put_text(top, left, std::string("╓"_cp) + rule + std::string("╖"_cp), attr);
    dialog::put_text(top + 1, left, std::string("║      "_cp) + " - Mot de passe ? - " + std::string("      ║"_cp), attr);
    dialog::put_text(top + 2, left, std::string("╟"_cp) + rule + std::string("╢"_cp), attr);
    dialog::put_text(top + 3, left, std::string("║  Introduction ["_cp) + std::string(kPasswordLength, '\x01') + std::string("]    ║"_cp), attr);
    dialog::put_text(top + 4, left, std::string("╙"_cp) + rule + std::string("╜"_cp), attr);
    platform::machine().sound(1000, 1);
    platform::machine().sound(1500, 4);

    result.clear();
    bool escaped = false, lit = true;
    int polls = 0;
    const auto next_column = [&] { return input_column + static_cast<int>(std::min(result.size(), kPasswordLength - 1)); };
    for (;;) {
        std::int16_t ascii = 0, scan = 0, l = 0, r = 0;
        lowlevel::KEYPOLL(0, ascii, scan, l, r);
        if (ascii == 0 && scan == 0) {
            if (++polls >= 700) {
                polls = 0;
                lit = !lit;
                dialog::put_text(input_row, next_column(), lit ? "\x01" : " ", attr);
            }
            continue;
        }
        if (ascii == 13) break;
        if (ascii == 27) {
            escaped = true;
            break;
        }
        if (ascii < 32 || ascii == 127) continue;  // extended keys come as 0
        const int at = next_column();
        if (result.size() < kPasswordLength) result.push_back(static_cast<char>(ascii));
        else result.back() = static_cast<char>(ascii);
        dialog::put_text(input_row, at, "\x01", attr);
    }
    FENSTERZU();
    if (escaped) {
        wipe(result);
        return false;
    }
    upper_az(result);
    return true;
}

bool password_accepted(std::string& answer) {
    std::string expected = platform::machine().settings().get_or(kPasswordSetting, "");
    if (expected.empty()) expected = std::string(kDeliveredPassword);
    if (expected.size() > kPasswordLength) expected.resize(kPasswordLength);
    upper_az(expected);
    if (answer.size() > kPasswordLength) answer.resize(kPasswordLength);
    upper_az(answer);
    unsigned differ = answer.size() == expected.size() ? 0u : 1u;
    for (std::size_t i = 0; i < std::min(answer.size(), expected.size()); ++i)
        differ |= static_cast<unsigned>(answer[i] ^ expected[i]);
    wipe(expected);
    wipe(answer);
    return differ == 0;
}

void annex_action(HitList& list) {
    Session& s = session();
    ANHANGMENU(s.annex_choice, static_cast<std::int16_t>(s.location != 0 ? -1 : 0), s.mode_word);
    const std::string answer = s.annex_choice;
    std::string status;
    if (answer == " 1" || answer == " 4") {
        SATZEXPORT(answer == " 4", s.mode_word, s.result_path, s.data_drive, s.data_dir, s.data_extension, s.reclen, list.pos.R,
                   status);
        draw_list_status();
    } else if (answer == " 2" || answer == " 10") {
        DRUCKEN(answer == " 2" ? 0 : -1, "", s.mask_path, s.result_path, s.fields, status);
        install_general_trap();
    } else if (answer == " 5") {
        delete_records(list, false);
    } else if (answer == " 6" && s.variant == 5) {
        delete_records(list, true);
    }
}

}  // namespace retrieval
