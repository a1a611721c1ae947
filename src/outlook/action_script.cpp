/*
 * Holds a PowerShell script whose placeholders __ACTION__, __ID__, __STORE__, __START__ and
 * __AUTOSTART__ each sit inside single quotes and must be filled in before it runs. The script
 * attaches to the running Outlook, or starts one only when autostart is '1'. It finds the item by
 * entry id and store id, falling back to the entry id alone, and narrows a recurring item to the
 * occurrence at the given instant. It then opens the item or sends a meeting response. It prints
 * ok true, or ok false with NOTRUNNING, OCCURRENCE or an exception message, because Stop sends
 * every error to the final catch.
 */
#include "outlook/scripts.h"

namespace orvalis::outlook {

namespace {

// Accepts, tentatively accepts or declines a meeting, or opens an item, in Outlook;
// prints one compact JSON object. Keep it short: on Windows the whole text travels,
// encoded, on one command line, and a store id alone may take 4096 characters of it.
constexpr std::string_view action_script = R"ps(
$ErrorActionPreference = 'Stop'
$invariant = [System.Globalization.CultureInfo]::InvariantCulture
$asUtc = [System.Globalization.DateTimeStyles]'AssumeUniversal, AdjustToUniversal'

function Write-Answer($answer) {
    [Console]::Out.Write((ConvertTo-Json -InputObject $answer -Depth 4 -Compress))
    [Console]::Out.Flush()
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

# The occurrence of a recurring item that starts at $start: from its pattern, or, when it
# was moved there, from the series' exceptions. $null when there is none.
function Find-Occurrence($item, [DateTime]$start) {
    $pattern = $null
    try { $pattern = $item.GetRecurrencePattern() } catch { $pattern = $null }
    if ($null -eq $pattern) { return $null }
    $occurrence = $null
    try { $occurrence = $pattern.GetOccurrence($start) } catch { $occurrence = $null }
    if ($null -ne $occurrence) { return $occurrence }
    foreach ($exception in $pattern.Exceptions) {
        if (-not $exception.Deleted -and $exception.AppointmentItem.Start -eq $start) {
            return $exception.AppointmentItem
        }
    }
    return $null
}

function Get-ActionAnswer {
    [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
    $action = '__ACTION__'
    $entryId = '__ID__'
    $storeId = '__STORE__'
    $startText = '__START__'

    $outlook = Connect-Outlook '__AUTOSTART__'
    if ($null -eq $outlook) { return [ordered]@{ ok = $false; error = 'NOTRUNNING' } }
    $namespace = $outlook.GetNamespace('MAPI')

    # A store id that Outlook rejects is no reason to fail: the entry id alone may do.
    $item = $null
    if ($storeId -ne '') {
        try { $item = $namespace.GetItemFromID($entryId, $storeId) } catch { $item = $null }
    }
    if ($null -eq $item) { $item = $namespace.GetItemFromID($entryId) }

    if ($item.IsRecurring) {
        $occurrence = Find-Occurrence $item (Read-Instant $startText)
        if ($null -ne $occurrence) {
            $item = $occurrence
        } elseif ($action -ne 'open') {
            # An answer meant for one occurrence never goes to the whole series.
            return [ordered]@{ ok = $false; error = 'OCCURRENCE' }
        }
    }

    if ($action -eq 'open') {
        $item.Display()
        try { $item.GetInspector.Activate() } catch { }
    } else {
        $codes = @{ accept = 3; tentative = 2; decline = 4 }
        # True: without a dialog of Outlook's own.
        $reply = $item.Respond($codes[$action], $true)
        if ($null -ne $reply) { $reply.Send() }
    }
    return [ordered]@{ ok = $true }
}

try {
    $answer = Get-ActionAnswer
} catch {
    $answer = [ordered]@{ ok = $false; error = $_.Exception.Message }
}
Write-Answer $answer
)ps";

}  // namespace

// The returned view refers to static text that stays valid for the whole program, with its
// placeholders still in place. With the 'open' action, a recurring item whose occurrence is not
// found is shown as the whole series.
std::string_view action_script_template() { return action_script; }

}  // namespace orvalis::outlook
