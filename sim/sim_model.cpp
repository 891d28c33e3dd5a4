/*
 * Stores storage systems and their objects as flat lists, and finds objects by identifier through
 * a per-system index that is brought up to date lazily. add appends without touching the index,
 * which later takes in only the appended tail. remove and touch move a model-wide revision, after
 * which the next lookup rebuilds the index from scratch. Properties form an ordered list in which
 * the first of a repeated name is the one read and replaced.
 */
#include "sim_model.h"

#include <algorithm>
#include <cstdio>

namespace talosim {

// Compares against a fixed list of fourteen names; the system type itself is not among them.
bool is_system_level_type(std::string_view t) {
    for (std::string_view known :
         {type::disk, type::folder, type::host, type::monitor, type::vdisk, type::lun, type::disk_group,
          type::disk_events, type::management_events, type::system_events, type::termination_events, type::wwns,
          type::power, type::dr_group})
        if (t == known) return true;
    return false;
}

// A missing key yields a reference to a single static empty string, so callers can compare the
// result without a null check.
const std::string& Object::prop(std::string_view key) const {
    static const std::string empty;
    for (const Field& f : props)
        if (f.name == key) return f.value;
    return empty;
}

bool Object::has_prop(std::string_view key) const {
    return std::any_of(props.begin(), props.end(), [&](const Field& f) { return f.name == key; });
}

void Object::set_prop(std::string_view key, std::string_view value) {
    for (Field& f : props) {
        if (f.name == key) {
            f.value = value;
            return;
        }
    }
    props.push_back({std::string(key), std::string(value)});
}

// When no property is named `before`, find_if returns end and insert appends.
void Object::set_prop_before(std::string_view key, std::string_view value, std::string_view before) {
    if (has_prop(key)) {
        set_prop(key, value);
        return;
    }
    auto at = std::find_if(props.begin(), props.end(), [&](const Field& f) { return f.name == before; });
    props.insert(at, {std::string(key), std::string(value)});
}

void Object::erase_prop(std::string_view key) {
    std::erase_if(props, [&](const Field& f) { return f.name == key; });
}

Section* Object::section(std::string_view label) {
    for (Section& s : sections)
        if (s.label == label) return &s;
    return nullptr;
}

// Four fixed digits, 20 zero-padded hexadecimal digits of a constant and 16 of the counter make 40
// digits, which the 48-byte buffer holds with its terminator; counter 26, for one, ends the
// identifier in 000000000000001A. The counter only grows, so no identifier repeats.
std::string Model::new_id() {
    // Shaped like the manager's own identifiers: 40 hexadecimal digits.
    char text[48];
    std::snprintf(text, sizeof text, "6005%020llX%016llX", 0x0DEC0DE5ull, static_cast<unsigned long long>(next_id_++));
    return text;
}

System* Model::find_system(std::string_view id) {
    for (System& s : systems)
        if (s.self.id == id) return &s;
    return nullptr;
}

const System* Model::find_system(std::string_view id) const {
    for (const System& s : systems)
        if (s.self.id == id) return &s;
    return nullptr;
}

System* Model::find_system_by_name(std::string_view name) {
    for (System& s : systems)
        if (s.self.name == name) return &s;
    return nullptr;
}

// The index lives in a mutable member, so a const lookup may still build it.
const ObjectIndex& Model::index(const System& sys) const {
    ObjectIndex& ix = sys.index;
    if (ix.revision == revision_ && ix.size == sys.objects.size()) return ix;
    // Objects appended since are indexed on their own, so a run of adds
    // costs each add its own object, not the whole list again; anything
    // else (a removal, a list edited directly) moves the revision and the
    // index is built afresh.
    if (ix.revision != revision_ || ix.size > sys.objects.size()) {
        // Example: an index built at revision 4 over 10 objects, after two adds, still has
        // revision 4 but now 12 objects, so only positions 10 and 11 are indexed. A remove moves
        // the revision to 5, and the index is cleared here. A list that shrank without touch is
        // also cleared.
        ix.by_id.clear();
        ix.luns_by_vdisk.clear();
        ix.luns_by_host.clear();
        ix.size = 0;
    }
    for (size_t i = ix.size; i < sys.objects.size(); ++i) {
        const Object& o = sys.objects[i];
        ix.by_id.emplace(o.id, i);  // the first of a repeated identifier, as a scan finds it
        if (o.type == type::lun) {
            // A LUN is filed under the StorageID and StorageClientID it has when indexed, so these
            // must be set before the next lookup.
            ix.luns_by_vdisk[o.prop("StorageID")].push_back(i);
            ix.luns_by_host[o.prop("StorageClientID")].push_back(i);
        }
    }
    ix.revision = revision_;
    ix.size = sys.objects.size();
    return ix;
}

// An empty type matches any object; an identifier that belongs to another type answers
// no_position.
size_t Model::position(const System& sys, std::string_view t, std::string_view id) const {
    const ObjectIndex& ix = index(sys);
    auto it = ix.by_id.find(id);
    if (it == ix.by_id.end() || !(t.empty() || sys.objects[it->second].type == t)) return no_position;
    return it->second;
}

Object* Model::find(System& sys, std::string_view t, std::string_view id) {
    size_t at = position(sys, t, id);
    return at == no_position ? nullptr : &sys.objects[at];
}

const Object* Model::find(const System& sys, std::string_view t, std::string_view id) const {
    size_t at = position(sys, t, id);
    return at == no_position ? nullptr : &sys.objects[at];
}

Object* Model::find_by_name(System& sys, std::string_view t, std::string_view name) {
    for (Object& o : sys.objects)
        if (o.type == t && o.name == name) return &o;
    return nullptr;
}

// The pointers stay valid only until the system's object list next grows or loses an object.
std::vector<const Object*> Model::list(const System& sys, std::string_view t) const {
    std::vector<const Object*> out;
    for (const Object& o : sys.objects)
        if (o.type == t) out.push_back(&o);
    return out;
}

namespace {

std::vector<const Object*> positions(const System& sys, const ObjectIndex::Positions& map, std::string_view key) {
    std::vector<const Object*> out;
    if (auto it = map.find(key); it != map.end())
        for (size_t i : it->second) out.push_back(&sys.objects[i]);
    return out;
}

}  // namespace

std::vector<const Object*> Model::luns_of(const System& sys, std::string_view vdisk_id) const {
    return positions(sys, index(sys).luns_by_vdisk, vdisk_id);
}

std::vector<const Object*> Model::luns_to(const System& sys, std::string_view host_id) const {
    return positions(sys, index(sys).luns_by_host, host_id);
}

Object& Model::add(System& sys, std::string_view t, std::string name) {
    // The index takes the new object at its next use, by then complete.
    sys.objects.push_back({std::string(t), new_id(), std::move(name), {}, {}});
    return sys.objects.back();
}

// Erasing shifts every later object down, so stored positions are wrong until touch moves the
// revision; touch also marks the facts stale.
bool Model::remove(System& sys, std::string_view id) {
    auto it = std::find_if(sys.objects.begin(), sys.objects.end(), [&](const Object& o) { return o.id == id; });
    if (it == sys.objects.end()) return false;
    sys.objects.erase(it);
    touch();
    return true;
}

void Model::add_standard_objects(System& sys) {
    // Each root folder is added only when no folder of that name exists, and gets an empty
    // Comments property.
    for (std::string_view root : {root_vdisks, root_hosts, root_groups}) {
        if (find_by_name(sys, type::folder, root) == nullptr) add(sys, type::folder, std::string(root)).set_prop("Comments", "");
    }
    if (!list(sys, type::power).empty()) return;  // the controllers are hardware: renamed, they stay
    for (std::string_view name : {"\\Controller A", "\\Controller B"}) {
        Object& c = add(sys, type::power, std::string(name));
        c.set_prop("Operational_State", "Good");
        c.set_prop("Power_State", "On");
    }
}

}  // namespace talosim
