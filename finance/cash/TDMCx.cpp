#include "finance/cash/TDMCx.h"

#include "core/Mensagem.h"
#include "core/ValidaCaixa.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>

TDMCx::TDMCx(QObject *dono) : TDataModuleBase(dono)
{
    Q.SQL.SetText(QStringLiteral("select * from cx where cxcod =:0"));
    Q.Params[0].SetAsInteger(0);
    // The module writes only the register's identity and bank data; the
    // register screen writes the rest. A register's code is unique across
    // companies.
    kv::DefineAtualizacao(US, QStringLiteral("cx"),
                          {QStringLiteral("cxempparcod"), QStringLiteral("cxcod"), QStringLiteral("cxdes"),
                           QStringLiteral("cxbancod"), QStringLiteral("cxag"), QStringLiteral("cxcc"),
                           QStringLiteral("cxsigla"), QStringLiteral("cxcheque"), QStringLiteral("cxdvcc"),
                           QStringLiteral("cxdvag")},
                          {QStringLiteral("cxcod")});
    // The key and the description come first, so that the base takes them
    // for key and description rather than the company column the table
    // starts with; at the opening the fields follow the table's order.
    Q.AddField(QStringLiteral("cxcod"), ftInteger);
    Q.AddField(QStringLiteral("cxdes"), ftString, fkData, 40);
}

bool TDMCx::CaixaAbertoNaData(int caixa, const QDateTime &data)
{
    if (caixa == 0)
        return false;
    return data.date() > UltimoFechamentoCaixa(caixa);
}

bool TDMCx::ValidaDataLancamento(int caixa, const QDateTime &data)
{
    if (CaixaAbertoNaData(caixa, data))
        return true;
    Mensagem(QStringLiteral("Data de Lançamento não permitida. Caixa fechado para a Data : ")
                 + data.date().toString(QStringLiteral("dd/MM/yyyy")),
             4);
    return false;
}
