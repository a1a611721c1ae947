/*
 * Holds the fixed PowerShell sync script. It parses the two range placeholders as UTC unless they
 * say otherwise, and it attaches to the running Outlook. It starts a new one only when the
 * autostart placeholder is '1', and otherwise answers ok false with NOTRUNNING. For every store it
 * records the name, an unread count and whether a calendar folder was obtained, then walks that
 * calendar's items restricted to the range with recurrences expanded, keeping only appointment
 * message classes. An exception escaping the walk becomes ok false with the exception's message,
 * written as one compressed JSON object.
 */
#include "outlook/scripts.h"

namespace orvalis::outlook {

namespace {

// Lists the stores of Outlook and the calendar items that overlap a range, as one compact
// JSON object on standard output. Keep it short: on Windows the whole text travels,
// encoded, on one command line.
constexpr std::string_view sync_script = R"ps(
$ErrorActionPreference = 'Stop'
$invariant = [System.Globalization.CultureInfo]::InvariantCulture
$asUtc = [System.Globalization.DateTimeStyles]'AssumeUniversal, AdjustToUniversal'
$utcPattern = "yyyy-MM-dd'T'HH:mm:ss'Z'"

function Write-Answer($answer) {
    [Console]::Out.Write((ConvertTo-Json -InputObject $answer -Depth 6 -Compress))
    [Console]::Out.Flush()
}

function ConvertTo-Text($value) {
    if ($null -eq $value) { return '' }
    return [string]$value
}

# An ISO-8601 instant (UTC unless it says otherwise) as local time.
function Read-Instant([string]$text) {
    return [DateTime]::Parse($text, $invariant, $asUtc).ToLocalTime()
}

# The running Outlook; a new one only when autostart allows it, else $null.
function Connect-Outlook([string]$autostart) {
    try {
        return [System.Runtime.InteropServices.Marshal]::GetActiveObject('Outlook.Application')
    } catch {
        if ($autostart -ne '1') { return $null }
    }
    return New-Object -ComObject Outlook.Application
}

function New-OutlookItem($item, [string]$storeName, [string]$storeId) {
    $body = ''
    try { $body = ConvertTo-Text $item.Body } catch { $body = '' }
    if ($body.Length -gt 8000) { $body = $body.Substring(0, 8000) }
    # An all-day item ends at midnight after its last day, which is the date wanted.
    return [ordered]@{
        store         = $storeName
        storeId       = $storeId
        id            = (ConvertTo-Text $item.EntryID)
        gid           = (ConvertTo-Text $item.GlobalAppointmentID)
        subject       = (ConvertTo-Text $item.Subject)
        startUtc      = $item.StartUTC.ToString($utcPattern, $invariant)
        endUtc        = $item.EndUTC.ToString($utcPattern, $invariant)
        startLocal    = $item.Start.ToString('yyyy-MM-dd', $invariant)
        endLocal      = $item.End.ToString('yyyy-MM-dd', $invariant)
        allDay        = [bool]$item.AllDayEvent
        location      = (ConvertTo-Text $item.Location)
        organizer     = (ConvertTo-Text $item.Organizer)
        required      = (ConvertTo-Text $item.RequiredAttendees)
        optional      = (ConvertTo-Text $item.OptionalAttendees)
        busy          = [int]$item.BusyStatus
        response      = [int]$item.ResponseStatus
        meetingStatus = [int]$item.MeetingStatus
        recurring     = [bool]$item.IsRecurring
        reminderSet   = [bool]$item.ReminderSet
        reminder      = [int]$item.ReminderMinutesBeforeStart
        categories    = (ConvertTo-Text $item.Categories)
        body          = $body
    }
}

function Get-SyncAnswer {
    [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
    $rangeStart = Read-Instant '__START__'
    $rangeEnd = Read-Instant '__END__'

    $outlook = Connect-Outlook '__AUTOSTART__'
    if ($null -eq $outlook) { return [ordered]@{ ok = $false; error = 'NOTRUNNING' } }
    $namespace = $outlook.GetNamespace('MAPI')

    # Restrict reads times in the user's short date-and-time pattern, cut to the minute.
    $filter = "[Start] < '" + $rangeEnd.ToString('g') + "' AND [End] > '" + $rangeStart.ToString('g') + "'"
    $stores = New-Object System.Collections.ArrayList
    $events = New-Object System.Collections.ArrayList
    foreach ($store in $namespace.Stores) {
        $storeName = [string]$store.DisplayName
        $storeId = ''
        try { $storeId = ConvertTo-Text $store.StoreID } catch { $storeId = '' }
        $unread = $null
        try { $unread = [int]($store.GetDefaultFolder(6).UnReadItemCount) } catch { $unread = $null }
        $calendar = $null
        try { $calendar = $store.GetDefaultFolder(9) } catch { $calendar = $null }
        [void]$stores.Add([ordered]@{ name = $storeName; unread = $unread; hasCalendar = ($null -ne $calendar) })
        if ($null -eq $calendar) { continue }

        # Sorted before recurrences are included, so that each occurrence comes as an
        # item of its own, in order of start.
        $items = $calendar.Items
        $items.Sort('[Start]')
        $items.IncludeRecurrences = $true
        $inRange = $items.Restrict($filter)

        # Skipped items count too: the walk is bounded, not the answer.
        $visited = 0
        $item = $inRange.GetFirst()
        while ($null -ne $item) {
            $visited++
            try {
                if ((ConvertTo-Text $item.MessageClass) -like 'IPM.Appointment*') {
                    [void]$events.Add((New-OutlookItem $item $storeName $storeId))
                }
            } catch { }
            if ($visited -ge 6000) { break }
            $item = $inRange.GetNext()
        }
    }
    return [ordered]@{ ok = $true; stores = $stores; events = $events }
}

try {
    $answer = Get-SyncAnswer
} catch {
    $answer = [ordered]@{ ok = $false; error = $_.Exception.Message }
}
Write-Answer $answer
)ps";

}  // namespace

// The range bounds are turned to local time and written in the user's short pattern, so the filter
// is cut to the minute and strict on both sides. For a range from 10:00 to 11:00, an item from
// 09:00 to 10:00 is left out and one from 10:30 to 12:00 is kept. At most 6000 restricted items
// are visited per store, skipped ones included. Each kept body is cut to 8000 characters, and an
// item whose properties throw is dropped without failing the sync.
std::string_view sync_script_template() { return sync_script; }

}  // namespace orvalis::outlook
