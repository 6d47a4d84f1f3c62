/*
 * Builds the register block of the closing screens: a date picker, a code edit with its search
 * button and five read-only detail edits. They are wired to a lookup whose SQL provider limits
 * both the fetch by code and the search to the session's company.
 */
#include "finance/cash/PainelCaixa.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace kv {

TProvedorSQL ProvedorCaixaEmpresa()
{
    // The company is read at each lookup: the session may change.
    return [](QObject *, quint8 tipo, QString &sql) {
        const QString empresa = QString::number(CodigoEmpresa);
        // Kind 1 fetches the details of one code; kind 2 searches codes by text pattern, ordered
        // by code; any other kind leaves the SQL untouched.
        if (tipo == 1)
            sql = QStringLiteral("select cxdes,cxbancod,cxag,cxcc,cxsigla from cx where cxcod=:0 and cxempparcod=")
                  + empresa;
        else if (tipo == 2)
            sql = QStringLiteral("select cxcod,cxdes,cxbancod,cxag,cxcc,cxsigla from cx where cast(cxcod as "
                                 "varchar(254)) like :0 and cxempparcod=")
                  + empresa + QStringLiteral(" order by cxcod");
    };
}

PainelCaixa CriaPainelCaixa(QWidget *pai, int x, int y)
{
    PainelCaixa p;
    RotuloEm(pai, "Data de Fechamento", x, y);
    p.DTFech = DataEm(pai, "DTFech", x, y + 16);
    CodigoBusca caixa = CodigoComBusca(pai, "EditCaixa", "Caixa", x, y + 46);
    p.EditCaixa = caixa.codigo;
    p.EditCaixaDes = caixa.descricao;
    p.EditCaixaDes->setFixedWidth(330);
    p.bbCaixa = caixa.botao;
    p.bbCaixa->SetName(QStringLiteral("bbCaixa"));
    p.bbCaixa->SetHint(QStringLiteral("Listagem de Caixas"));
    p.EditBanco = LeituraEm(pai, "EditBanco", "Número do Banco", x, y + 92, 110);
    p.EditAgencia = LeituraEm(pai, "EditAgencia", "Agência", x + 124, y + 92, 100);
    p.EditConta = LeituraEm(pai, "EditConta", "Conta Corrente", x + 238, y + 92, 120);
    p.EditSigla = LeituraEm(pai, "EditSigla", "Sigla", x + 372, y + 92, 56);
    // The detail edits follow the order of the kind-1 columns: description, bank, agency, account,
    // short code.
    p.lookup = new TCriadorLookup(p.EditCaixa, {p.EditCaixaDes, p.EditBanco, p.EditAgencia, p.EditConta, p.EditSigla},
                                  p.bbCaixa, ProvedorCaixaEmpresa());
    return p;
}

int CaixaDigitado(const TEdit *edit)
{
    // A code that is no whole number is refused, never taken as none.
    const int codigo = TextoParaInteiro(edit->Text());
    // Zero and negative codes come back as 0, the same as no register.
    return codigo > 0 ? codigo : 0;
}

} // namespace kv
