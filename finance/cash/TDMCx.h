#pragma once
// The cash-register data module: one register (table cx) by its code, and
// the rule that keeps postings off the days a closing already covers.
// Created with kv::CriaDataModule by whoever posts on a register, and lives
// as long as its creator.

#include "core/TDataModuleBase.h"

#include <QString>

class QDateTime;

class TDMCx : public TDataModuleBase
{
public:
    explicit TDMCx(QObject *dono);

    // Named in the module's messages.
    const QString Entidade = QStringLiteral("o Caixa ");

    // False for register 0; otherwise whether the day of the date comes
    // after the day of the register's last closing (a register never closed
    // is open on every day).
    static bool CaixaAbertoNaData(int caixa, const QDateTime &data);
    // CaixaAbertoNaData, with the warning "Data de Lançamento não permitida.
    // Caixa fechado para a Data : " and the date when it is not.
    static bool ValidaDataLancamento(int caixa, const QDateTime &data);
};
