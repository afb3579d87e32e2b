// The mail page of the main window: the account's folder list, its mail list, the header strip and
// the body view. Everything here runs on the interface thread.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "addresses/addresses.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/mail/mail_lib.h"
#include "platform/text/text.h"
#include "users/rights.h"

namespace {

// Gives 0 when the account gadget is absent and when nothing is chosen (a negative state), so
// callers take 0 as "no account". The ID comes from the item data that FillMailPageAccounts puts
// on each entry, not from the position in the list.
int64_t SelectedAccountID() {
    if (!gui::IsGadget(GAD_MAIL_ACCOUNT)) return 0;
    const int64_t item = gui::GetGadgetState(GAD_MAIL_ACCOUNT);
    return item < 0 ? 0 : gui::GetGadgetItemData(GAD_MAIL_ACCOUNT, static_cast<int>(item));
}

// Without the filter gadget the answer is 1, the value that FillMailList and OpenMailAccountView
// take as "all mails".
int ShowAllState() { return gui::IsGadget(GAD_MAIL_FILTER) ? static_cast<int>(gui::GetGadgetState(GAD_MAIL_FILTER)) : 1; }

// The result points into account.mails: it holds only until that vector is reloaded, replaced or
// sorted, so use it at once and don't store it. nullptr when the mail is not in the list now
// loaded.
MailData* FindMail(MailAccountData& account, int64_t accountID, int64_t uid) {
    for (MailData& mail : account.mails)
        if (mail.accountID == accountID && mail.UID == uid) return &mail;
    return nullptr;
}

// Only the haystack is folded here: a needle with a capital letter finds nothing, and an empty one
// is found in every text.
bool ContainsLower(const std::string& haystack, const std::string& lowerNeedle) {
    return txt::Lower(haystack).find(lowerNeedle) != std::string::npos;
}

}  // namespace

void ShowMailBody(int gadget, const MailData& mail) {
    if (!gui::IsGadget(gadget)) return;
    std::vector<gui::HtmlPart> parts;
    for (const maillib::MailInlinePart& part : mail.inlineParts) parts.push_back({part.contentId, part.mimeType, part.bytes});
    // Parts held by the mail itself win; the cache is asked only when it holds none. A UID is
    // unique only within its folder, so the query names folder, UID and account together.
    if (parts.empty() && gMailDB != 0) {
        DbRows rows(gMailDB,
                    "SELECT contentId, mimeType, bytes FROM InlineParts WHERE accountFolder=? AND MailUID=? AND "
                    "accountID=? ORDER BY ID;",
                    {mail.accountFolder, mail.UID, mail.accountID});
        while (rows.Next()) {
            const std::vector<uint8_t> bytes = rows.Blob("bytes");
            // Built from the range, not from a C string, so that zero bytes inside an image
            // survive.
            parts.push_back({rows.Text("contentId"), rows.Text("mimeType"), std::string(bytes.begin(), bytes.end())});
        }
    }
    gui::SetHtmlGadgetContent(gadget, mail.bodyHTML, std::move(parts));
}

int FillMailPageAccounts() {
    if (!gui::IsGadget(GAD_MAIL_ACCOUNT)) return 0;
    // Read before the list is cleared, since the entries' item data goes with them. The choice is
    // restored below by account ID, because an entry's position can differ after the rebuild.
    const int64_t chosen = SelectedAccountID();
    gui::ClearGadgetItems(GAD_MAIL_ACCOUNT);
    for (const MailAccountData& account : gMailAccountList) {
        // An account linked to users is theirs alone; one without links is everyone's.
        const bool mine = account.userIDs.empty() ||
                          std::find(account.userIDs.begin(), account.userIDs.end(), gNutzerID) != account.userIDs.end();
        if (!mine) continue;
        const int item = gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, account.name);
        gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, item, account.ID);
    }
    if (chosen != 0) SelectItemByData(GAD_MAIL_ACCOUNT, chosen);
    return 0;
}

int OpenMailBodyLink(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    const std::string url = gui::GetGadgetItemText(gadget, 0);
    const std::string lower = txt::Lower(url);
    // The scheme must stand at position 0. A link with another scheme, or a relative one, opens
    // nothing and gives 0.
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (lower.rfind(scheme, 0) == 0) return OpenWithDesktopOrSay(url, "Der Link konnte nicht geöffnet werden") ? 1 : 0;
    return 0;
}

namespace {

// Many mails come from the same address: each is looked up once, the list of addresses is long.
using AddressTexts = std::unordered_map<int64_t, std::string>;

// The linked address's text, kept in the mail once made.
void FillAdresseText(MailData& mail, AddressTexts& known) {
    // A text once made stays in the account's own mail, so a later fill of either list skips the
    // lookup, and search and sorting by that field can use it.
    if (mail.adrID <= 0 || !mail.adresseText.empty()) return;
    // An ID already known returns its stored entry with added false, so GetAdresseText runs once
    // per address and fill. The map holds the text without the "@DOMAIN: " prefix, since the same
    // address can be linked exactly by one mail and by its domain in another.
    auto [text, added] = known.try_emplace(mail.adrID);
    if (added) text->second = GetAdresseText(mail.adrID, ADRESSE_TEXT_ANREDE_NAME);
    mail.adresseText = mail.linkByDomain == 1 ? "@DOMAIN: " + text->second : text->second;
}

// Green: linked by the exact address; yellow: by the domain; red: not linked.
int64_t LinkColour(const MailData& mail) {
    // The exact link is tested first, so a mail with both flags set is green.
    return mail.linkByEmail ? gui::RGB(0, 245, 0) : mail.linkByDomain ? gui::RGB(247, 240, 0) : gui::RGB(247, 0, 0);
}

// A row with the paperclip for a mail with attachments and its UID as item data; leadingColumns are
// the empty columns in front of the sender.
int AddMailRow(int gadget, const MailData& mail, size_t leadingColumns) {
    // The number of empty cells decides the numbering. With 2 of them the sender is column 2, the
    // subject 3, the date 4 and the address text 5, the numbers SortMailList switches on; with 1
    // each moves one to the left.
    gui::ListCells cells(leadingColumns);
    cells.insert(cells.end(), {mail.from_email, mail.subject, mail.datum, mail.adresseText});
    const int row = gui::AddGadgetRow(gadget, -1, cells, mail.numAttachements >= 1 ? IMG_ATTACHMENT : 0);
    gui::SetGadgetItemData(gadget, row, mail.UID);
    return row;
}

}  // namespace

int FillMailList(int gadget, int64_t accountID, int showAll) {
    if (!gui::IsGadget(gadget)) return 0;
    // Emptied before the account is looked up, so an unknown account leaves an empty list and not
    // the rows of the one before.
    gui::ClearGadgetItems(gadget);
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    int shown = 0;
    AddressTexts known;
    for (MailData& mail : account->mails) {
        if (showAll != 1 && mail.seen != 0) continue;
        if (mail.hidden == 1) continue;
        FillAdresseText(mail, known);
        const int row = AddMailRow(gadget, mail, 2);
        // The stripe follows the count of rows shown, not the place in account->mails: if the
        // second of three mails is skipped, the first and third still get colours 0 and 1.
        gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[shown % 2]);
        gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, LinkColour(mail), 1);
        ++shown;
    }
    return 0;
}

int FillMailWindowList(int gadget, int64_t accountID) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    AddressTexts known;
    for (MailData& mail : account->mails) {
        FillAdresseText(mail, known);
        gui::SetGadgetItemColor(gadget, AddMailRow(gadget, mail, 1), gui::COLOR_BACK, LinkColour(mail), 0);
    }
    return 0;
}

// Filtering only marks mails as hidden and removes none, so an empty text brings all of them back
// without a reload. The marks last until the mails are replaced, and FillMailList respects them on
// each refill.
int FilterMailList(const std::string& text) {
    MailAccountData* account = FindMailAccount(SelectedAccountID());
    if (!account) return 0;
    for (MailData& mail : account->mails) {
        if (text.empty()) {
            mail.hidden = 0;
            continue;
        }
        // Hidden until a field proves otherwise; the first field containing the text is enough.
        mail.hidden = 1;
        for (const std::string* field : {&mail.from_email, &mail.from_name, &mail.adresseText, &mail.datum, &mail.subject})
            if (ContainsLower(*field, text)) {
                mail.hidden = 0;
                break;
            }
    }
    FillMailList(GAD_MAIL_LIST, account->ID, ShowAllState());
    return 0;
}

// Sorts account->mails itself and then refills the list, so the new order also holds for later
// refills, until the mails are loaded again. Column 1 carries only the link colour and has nothing
// to sort by.
void SortMailList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget != GAD_MAIL_LIST || column == 1) return;
    MailAccountData* account = FindMailAccount(SelectedAccountID());
    if (!account) return;
    const bool descending = direction == 1;
    // Descending swaps the two operands instead of negating the result: a negated "less" would be
    // true for equal values, which std::stable_sort does not allow. Mails with equal values keep
    // their previous order, so sorting by subject and then by sender leaves each sender's mails in
    // subject order.
    auto byText = [&](const std::string MailData::*field) {
        std::stable_sort(account->mails.begin(), account->mails.end(), [&](const MailData& a, const MailData& b) {
            return descending ? LessText(b.*field, a.*field, true) : LessText(a.*field, b.*field, true);
        });
    };
    auto byNumber = [&](int64_t MailData::*field) {
        std::stable_sort(account->mails.begin(), account->mails.end(), [&](const MailData& a, const MailData& b) {
            return descending ? b.*field < a.*field : a.*field < b.*field;
        });
    };
    switch (column) {
    case 0: byNumber(&MailData::numAttachements); break;
    case 2: byText(&MailData::from_email); break;
    case 3: byText(&MailData::subject); break;
    // The date column is ordered by the mail's ID, not by the date text.
    case 4: byNumber(&MailData::ID); break;
    case 5: byText(&MailData::adresseText); break;
    default: return;
    }
    FillMailList(GAD_MAIL_LIST, account->ID, ShowAllState());
}

int DrawMailFolderList(int64_t accountID) {
    if (!gui::IsGadget(GAD_MAIL_FOLDERS) || !gui::StartDrawing(gui::CanvasOutput(GAD_MAIL_FOLDERS))) return 0;
    const int w = gui::OutputWidth() - 2, height = gui::OutputHeight();
    // The grey box covers the whole canvas and the white one leaves out one pixel on each side,
    // which makes the border. For a canvas 200 wide, w is 198 and the white runs from 1 to 198.
    gui::Box(0, 0, w + 2, height, gui::RGB(225, 225, 225));
    gui::Box(1, 1, w, height - 2, gui::RGB(255, 255, 255));
    gui::DrawingMode(gui::DM_TRANSPARENT);
    if (MailAccountData* account = FindMailAccount(accountID)) {
        int k = 0;
        for (MailFolderData& folder : account->folders) {
            // Entries are 36 pixels high below the border: they start at 1, 37, 73 and so on.
            const int y = 1 + 36 * k;
            // While no folder is chosen yet, the first one counts as selected.
            const bool selected = folder.name == gCurrentMailFolder || (gCurrentMailFolder.empty() && k == 0);
            if (selected) gui::Box(1, y, w, 36, gRowColors[1]);
            else if (folder.hover == 1) gui::Box(1, y, w, 36, gui::RGB(232, 232, 232));
            gui::DrawingFont(selected ? FONT_8_BOLD : FONT_8);
            gui::DrawText(6, y + 5, folder.name, gui::RGB(0, 0, 0));
            gui::DrawingFont(FONT_7_ALT);
            gui::DrawText(6, y + 20, "E-Mails: " + std::to_string(folder.mailCount), gui::RGB(0, 0, 0));
            // HandleMailFolderEvent tests the mouse against these rectangles, so they must be
            // written with the same numbers the entry was painted with. A folder list that was
            // reloaded needs a drawing before its entries can be hit.
            folder.hitRect[0] = 1;
            folder.hitRect[1] = y;
            folder.hitRect[2] = w;
            folder.hitRect[3] = y + 36;
            ++k;
        }
    }
    gui::StopDrawing();
    return 0;
}

int HandleMailFolderEvent(int eventType) {
    MailAccountData* account = FindMailAccount(gCurrentMailAccountID);
    if (!account) return 0;
    const int x = static_cast<int>(gui::GetGadgetAttribute(GAD_MAIL_FOLDERS, gui::ATTR_CANVAS_MOUSE_X));
    const int y = static_cast<int>(gui::GetGadgetAttribute(GAD_MAIL_FOLDERS, gui::ATTR_CANVAS_MOUSE_Y));
    auto inside = [&](const MailFolderData& f) {
        return x >= f.hitRect[0] && x <= f.hitRect[2] && y >= f.hitRect[1] && y <= f.hitRect[3];
    };
    if (eventType == gui::ET_MOUSE_MOVE) {
        // Mouse moves come in quick succession; the canvas is painted again only when the pointer
        // entered or left an entry.
        bool changed = false;
        for (MailFolderData& folder : account->folders) {
            const int hover = inside(folder) ? 1 : 0;
            if (hover != folder.hover) {
                folder.hover = hover;
                changed = true;
            }
        }
        if (changed) DrawMailFolderList(account->ID);
    } else if (eventType == gui::ET_LEFT_CLICK) {
        std::string hit;
        // The loop runs on after a hit because neighbours share an edge: y = 37 lies in the first
        // entry (1 to 37) and in the second (37 to 73), and the later one wins.
        for (const MailFolderData& folder : account->folders)
            if (inside(folder)) hit = folder.name;
        // A click beside or below the entries changes nothing.
        if (hit.empty()) return 0;
        gCurrentMailFolder = hit;
        OpenMailAccountView(account->ID, ShowAllState(), gCurrentMailFolder);
        // Drawn here too, since OpenMailAccountView can return before its own drawing, and the
        // highlight would then stay on the old folder.
        DrawMailFolderList(account->ID);
    }
    return 0;
}

int OpenMailAccountView(int64_t accountID, int showAll, const std::string& folder) {
    if (accountID < 1) return 0;
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    gCurrentMailAccountID = accountID;
    // Set before the cache is read, because the mails are loaded for the folder on view. An empty
    // folder argument means the account is opened afresh: its inbox is taken and the folder list
    // is reloaded, while a click on a folder keeps the list it came from.
    gCurrentMailFolder = folder.empty() ? account->altInboxName : folder;
    const int reloadFolders = folder.empty() ? 1 : 0;
    if (showAll == 1) {
        // No cache is opened while a page synchronisation runs; the call ends here, with the
        // account and folder on view already switched.
        if (MailSyncRunning() || !OpenMailCache(accountID)) return 0;
        LoadCachedMails(accountID, 1, reloadFolders);
        // The cached mails are shown first, so the page has content while the synchronisation runs
        // in its own thread.
        FillMailList(GAD_MAIL_LIST, accountID, 1);
        StartMailSync(accountID, 1);
        DrawMailFolderList(accountID);
        return 0;
    }
    if (OpenMailCache(accountID)) LoadCachedMails(accountID, 0, 1);
    DrawMailFolderList(accountID);
    // The unread view works on a copy of the mails fetched last, even when the cache could not be
    // opened; hiding or sorting them leaves fetchedMails as it was.
    account->mails = account->fetchedMails;
    FillMailList(GAD_MAIL_LIST, accountID, showAll);
    return 0;
}

int DrawMailHeader(int gadget, int64_t accountID, int64_t uid) {
    if (!gui::IsGadget(gadget) || !gui::StartDrawing(gui::CanvasOutput(gadget))) return 0;
    // Stays 1 exactly while the drawing is open. Keep the code between here and StopDrawing free
    // of early returns, or both the drawing and this flag would stay set.
    gIsDrawing = 1;
    const int w = gui::OutputWidth(), h = gui::OutputHeight();
    gui::DrawingMode(gui::DM_GRADIENT);
    gui::BackColor(gui::RGB(255, 255, 255));
    gui::FrontColor(gui::RGB(225, 225, 225));
    gui::LinearGradient(0, 0, 0, h);
    gui::Box(0, 0, w, h, gui::RGB(255, 255, 255));
    gui::DrawingMode(gui::DM_TRANSPARENT);
    // An account or UID of 0 gives no mail: the strip is then painted without text and its tooltip
    // emptied, which is the way to clear the header.
    MailAccountData* account = accountID != 0 && uid != 0 ? FindMailAccount(accountID) : nullptr;
    MailData* mail = account ? FindMail(*account, accountID, uid) : nullptr;
    // A subject too long for its room ends in an ellipsis; the tooltip gives it whole.
    gui::GadgetToolTip(gadget, mail ? mail->subject : "");
    if (mail) {
        const int64_t black = gui::RGB(0, 0, 0);
        // The contact block starts at two thirds of the width, divided first: a width of 1000
        // gives 333 * 2 = 666. The subject then has 646 pixels from x = 10 and ends at 656, ten
        // before the contact.
        const int contactX = w / 3 * 2;
        gui::DrawingFont(FONT_8_BOLD);
        gui::DrawText(10, 6, gui::FitText(mail->subject, contactX - 20), black);
        gui::DrawText(10, 23, mail->datum, black);
        if (gui::IsImage(IMG_ATTACHMENT)) gui::DrawImage(IMG_ATTACHMENT, 300, 22);
        const std::string attachments = mail->numAttachements == 0   ? "kein Anhang"
                                        : mail->numAttachements == 1 ? "1 Anhang"
                                                                     : std::to_string(mail->numAttachements) + " Anhänge";
        gui::DrawText(320, 23, attachments, black);
        if (gui::IsImage(IMG_PERSON)) gui::DrawImage(IMG_PERSON, contactX, 6);
        gui::DrawingFont(FONT_8);
        // Three cases: no link gives the notice, a known address its two lines, and an ID that no
        // longer finds an address leaves the place empty.
        if (mail->adrID == 0) {
            gui::DrawText(contactX + 40, 6, "Keine Übereinstimmung gefunden", black);
        } else if (AdresseData* adresse = FindAdresse(mail->adrID)) {
            gui::DrawText(contactX + 40, 6, TrimSpaces(adresse->anrede + " " + adresse->vorname + " " + adresse->name), black);
            gui::DrawText(contactX + 40, 23, TrimSpaces(adresse->anschrift + ", " + adresse->plz + " " + adresse->ort), black);
        }
    }
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Line(0, h - 1, w, 1, gui::RGB(125, 125, 125));
    gui::StopDrawing();
    gIsDrawing = 0;
    return 0;
}

int ShowMailInView(int64_t accountID, int64_t uid) {
    // Drawn before the account is looked up, so the header is cleared even for an unknown account.
    // The body, in contrast, keeps its content when the mail is not found.
    DrawMailHeader(GAD_MAIL_HEADER, accountID, uid);
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    if (MailData* mail = FindMail(*account, accountID, uid))
        ShowMailBody(GAD_MAIL_BODY, *mail);
    return 0;
}
