#pragma once
// A picker among thousands of entries: the combo becomes editable and typing any part of an
// entry (a code or a word of the name, in any case) offers the matching entries.

class QComboBox;

// The entries must be in place or added later; the completer follows the combo's own model.
void make_searchable(QComboBox* combo);
