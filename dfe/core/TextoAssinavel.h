#pragma once
// A document text in the form libxml2 saves it, which is the form every
// writer of this system produces, read once without building a tree: what a
// signer needs of it (the canonical form of the signed element and the place
// where the Signature goes). A text outside that form gets nothing here and
// is signed through a parsed tree instead, which gives the same result for
// the texts read here.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace kv::xmldsig {

struct TextoAssinavel
{
    // Inclusive Canonical XML 1.0 (without comments) of the first element
    // named like the signed one, with every namespace in scope.
    QByteArray canonico;
    // Offset of the end tag of the first element named like the Signature's
    // parent: the Signature goes right before it.
    qsizetype fimDoPai = -1;
    // The prefixed namespace declarations in scope at that parent, as
    // canonical XML renders them on a SignedInfo placed under it
    // (" xmlns:p=\"uri\"", in prefix order).
    QByteArray nsDoPai;
};

// The names carry no prefix; an empty parent name stands for the root. The
// signed element is never the root here. Nothing when the text is not in
// the saved form, is not well-formed, holds a Signature element already, or
// lacks either element.
std::optional<TextoAssinavel> lerTextoAssinavel(QByteArrayView texto, QByteArrayView pai, QByteArrayView assinado);

} // namespace kv::xmldsig
