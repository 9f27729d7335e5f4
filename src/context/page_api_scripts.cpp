/*
 * Returns page_scripts::shell_api, global_shortcut_api and notification_api, in that order, as one
 * array built on first call and then shared.
 */
#include "context/page_api_scripts.hpp"

#include "page_scripts/page_scripts.hpp"

namespace brivelta::context {

const PageApiScripts& page_api_script_texts() {
    static const PageApiScripts scripts{page_scripts::shell_api, page_scripts::global_shortcut_api,
                                        page_scripts::notification_api};
    return scripts;
}

}  // namespace brivelta::context
