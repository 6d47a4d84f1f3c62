#pragma once
// Cutting elements out of XML text as the authority sent it, where the
// exact text (prefixes, attributes, signature) must be kept: the processed
// events and the note packed with its events are assembled from these
// pieces rather than rewritten.

#include <QString>

namespace kv {

// The first element `nome` of the text, from its opening tag to the first
// closing tag after it; empty when either is missing.
QString primeiroElementoXml(const QString &xml, const QString &nome);
// What lies between an element's opening and closing tags.
QString conteudoElementoXml(const QString &elemento);
// The trimmed content of the first element `nome`.
QString textoElementoXml(const QString &xml, const QString &nome);

} // namespace kv
