/*
 * Finds out whether a data file has index directories that can be rebuilt, and passes the rebuild
 * on. indexes_of takes the mask from the project file, looks for directories made with it and
 * compares record lengths; its result carries the two paths that write_rebuild_hand_off puts on
 * disk. That has to succeed before hand_to_index_builder is called, which never returns.
 */
#include "sortmerge/indexes.h"

#include <array>
#include <optional>

#include "formats/idxdir.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "formats/qazx.h"
#include "formats/tokens.h"
#include "lowlevel/dir.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace sortmerge {

using platform::DosErr;

namespace {

platform::DosFs& fs() { return platform::machine().fs(); }

// The canonical DOS path of a path; empty when it names no place.
std::string canonical(std::string_view path) {
    const platform::DosFs::Resolved r = fs().resolve(path);
    return r.err == DosErr::None ? r.dos : std::string();
}

// The project's mask when the project file names this data file.
std::optional<std::string> project_mask(std::string_view data_path) {
    const formats::ProjectFile project = formats::read_project_file(fs().read_whole(formats::kProjectFileName));
    if (project.mask.state != formats::LineState::Sound || project.data.state != formats::LineState::Sound) return std::nullopt;
    const std::string ours = canonical(data_path);
    // Both sides are resolved first, so two spellings of one place match. Without the empty test,
    // two paths that fail to resolve would both be "" and count as equal.
    if (ours.empty() || canonical(project.data.path) != ours) return std::nullopt;
    return project.mask.path;
}

int index_dirs(std::string_view data_path, std::string_view mask_path) {
    return lowlevel::SUBDIRCOUNT(formats::IDXDIR(data_path, mask_path).pattern());
}

}  // namespace

Indexes indexes_of(std::string_view path, int L) {
    Indexes x;
    const std::string data = formats::mend_path_form(path).value_or(std::string(path));
    const std::optional<std::string> mask = project_mask(data);
    if (!mask) {
        // Index directories of any mask: the letter I, J (masks ending MT1) or K (MI1).
        for (const std::string_view kind : {"X.MSK", "X.MT1", "X.MI1"})
            if (index_dirs(data, kind) > 0) x.state = Indexes::State::NoMask;
        return x;
    }
    // The state is still None here, so the callers treat the file as unindexed and the mask is not
    // read.
    if (index_dirs(data, *mask) == 0) return x;
    // Set before the mask is checked, so a filled mask_path proves nothing: go by state.
    x.mask_path = *mask;
    const std::optional<std::string> bytes = fs().read_whole(*mask);
    if (!bytes) {
        x.state = Indexes::State::NoMask;
        return x;
    }
    if (formats::record_length_of_mask(*mask, formats::read_mask(std::string_view(*bytes).substr(0, formats::kMaskReadBytes))) != L) {
        x.state = Indexes::State::OtherLength;
        return x;
    }
    x.state = Indexes::State::Found;
    x.data_path = data;
    return x;
}

// Needs a result in state Found, since data_path is empty in every other state.
bool write_rebuild_hand_off(const Indexes& indexes, std::string_view stem) {
    const std::string bytes = formats::write_hand_off(indexes.mask_path, indexes.data_path, 1, formats::CountForm::LeadingBlank);
    return fs().write_beside(formats::kHandOffName, stem, bytes) == DosErr::None;
}

void hand_to_index_builder() {
    const platform::DosFs::Opened o = fs().create(formats::kLaunchToken);
    if (o.err == DosErr::None) fs().close(o.handle);
    platform::machine().rt().close_all();
    platform::chain_start(kIndexBuilder);
    // Reached only when the chain start failed; a successful one does not come back.
    fs().remove(formats::kLaunchToken);
    platform::end_to_dos(1, "the index builder " + std::string(kIndexBuilder) +
                                " is missing: the data file's indexes are out of date; QAZX.QZ1 names it for a rebuild");
}

}  // namespace sortmerge
