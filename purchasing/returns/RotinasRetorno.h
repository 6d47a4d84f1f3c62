#pragma once
// What the return and entry-maintenance screens share: a labelled edit, a
// save run in one transaction, and a row inserted from column/value pairs.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;
class TEdit;

namespace kv {

// A caption over an edit at (x, y), the edit 16 points below it.
TEdit *EditRotulado(QWidget *pai, const QString &rotulo, int x, int y, int largura, bool leitura);

// Runs the save in a transaction of its own on `vuzov`, or inside the one
// the caller has open; a failure rolls back what this one began and raises.
void GravaNaTransacao(const std::function<void()> &grava);

// Inserts one row, every value bound.
void InsereLinha(const QString &tabela, const QStringList &colunas, const QVariantList &valores);

} // namespace kv
