/*
 * Keeps each system's derived facts up to date lazily: taken paths and names, the holders of each
 * LUN WWN, and raw gigabytes used per disk group. facts_of takes in only objects added since the
 * last call, and starts over whenever the system's edit count changed or objects were removed.
 */
#include "sim_facts.h"

#include "sim_capacity.h"
#include "sim_changes.h"

namespace talosim {

namespace {

void take_in(SystemFacts& f, const Object& o) {
    if (o.type == type::folder) {
        // A folder "\A\B\" makes the path "\A\B" taken.
        if (!o.name.empty() && o.name.back() == '\\') ++f.paths[o.name.substr(0, o.name.size() - 1)];
    } else if (o.type == type::vdisk) {
        ++f.paths[o.name];
        std::string family = family_of(o);
        if (family != o.name) ++f.paths[family];
        SystemFacts::Holders& h = f.lun_wwns[o.prop("World_Wide_Lun_Name")];
        // Only the first holder's id is kept; later ones just raise the count.
        if (h.count++ == 0) h.first = o.id;
        f.used[o.prop("Disk_Group")] += raw_gigabytes(o);
    } else if (o.type == type::host || o.type == type::disk_group || o.type == type::disk) {
        ++f.paths[o.name];
    }
}

}  // namespace

const SystemFacts& facts_of(const System& sys) {
    SystemFacts& f = sys.facts;
    // f.size counts objects already taken in; a new edit count or a shrink means earlier entries
    // may be stale, so everything is rebuilt from index 0.
    if (f.edits != sys.edits || f.size > sys.objects.size()) {
        f.paths.clear();
        f.lun_wwns.clear();
        f.used.clear();
        f.size = 0;
        f.edits = sys.edits;
    }
    for (; f.size < sys.objects.size(); ++f.size) take_in(f, sys.objects[f.size]);
    return f;
}

}  // namespace talosim
