#pragma once
// The channel-copy dialog: copies the processing settings of one analog
// input onto another, or of one analog output onto another. It stays open
// so that several copies can be made in a row; the lists keep their choice
// between openings.

#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

class TfmCopy : public TForm {
public:
    explicit TfmCopy(TComponent* owner);

    void FormShow(TObject* Sender);
    // Both copy buttons: Tag 0 the inputs, Tag 1 the outputs.
    void bnInChCopyClick(TObject* Sender);
    void bnExitClick(TObject* Sender);

    TGroupBox *gbIn, *gbOut;
    TComboBox *cbInSource, *cbInDestination, *cbOutSource, *cbOutDestination;
    TRzBmpButton *bnInChCopy, *bnOutChCopy, *bnExit;

    // Opened while the editor was connected.
    bool OpenedConnected() const { return FOpenedConnected; }

private:
    // Opened while the editor was connected: a copy asked for once that
    // link has gone is refused, not made in the model alone.
    bool FOpenedConnected = false;
};
