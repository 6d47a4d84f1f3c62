#pragma once
// Bordereaux of documents without a window: the save of a new one with its
// documents, its deletion, which frees them, and its print.

#include <QString>

#include <vector>

class TDataSet;

namespace kv {

// A marked document and the status it was listed with.
struct DocumentoBordero {
    int Documento = 0;
    QString Status;
};

// Draws the code, writes the bordereau ('AA', "INSERÇÃO DE BORDERÔ", the
// current user and the server time) and stamps each document with it, in
// one transaction begun and ended here. A document is taken only while it
// still has its status and no bordereau: one another workstation put into
// a bordereau meanwhile refuses the whole save, naming it. The new code.
int GravaBordero(int responsavel, const QString &observacao, const std::vector<DocumentoBordero> &documentos);

// The search of "&Buscar" (":0" the code typed). A bordereau saved without a
// recipient is found too: its documents stay out of every new selection
// until it is deleted, so it must be reachable to be deleted.
QString SqlBuscaBordero();

// Frees the bordereau's documents and sets it 'EX' with the user and the
// server time, in one transaction.
void ExcluiBordero(int bordero);

// "BorderoDoc.RAV" with the recipient's name, the creating user's name, the
// number of documents listed and the total the database sums, over the
// bordereau's row and its document list.
void ImprimeBordero(int bordero, const QString &responsavel, TDataSet *bordereau, TDataSet *documentos);

} // namespace kv
