// The choice of the goods invoices a service invoice refers to: only the
// customer's authorised NF-e that no service invoice holds, neither voided,
// denied nor cancelled; those already listed marked; the number and date
// filters.

#include "invoicing/services/TFormPVServIncluirNF.h"

#include "core/tests/ApoioSessao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Goods invoices of customer 50 in company 10: 1 and 9 authorised, 2 held
// by service invoice 900, 3 never sent, 4 voided, 5 denied, 6 cancelled, 7
// of another customer, 8 of a managerial operation.
class IncluirNotasServico : public kv::test::SessaoTest
{
protected:
    IncluirNotasServico()
    {
        tdb.exec(R"(
insert into par (parcod, pardes, parfan) values (50, 'ABACO CONSTRUCOES', 'ABACO'), (51, 'BETA', 'BETA');
insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta) values
  (5, 1, 'VENDA', 'S', 'VE', 'NF', 'GC'), (6, 1, 'GERENCIAL', 'S', 'VE', 'NF', 'G');
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfsta, nfdtemi, nfvl,
  nfservcod) values
  (1, 10, 50, 501, '1', 5, 'P', 'FT', '2026-03-02', 10, null), (2, 10, 50, 502, '1', 5, 'P', 'FT', '2026-03-02', 10, 900),
  (3, 10, 50, 503, '1', 5, 'P', 'FT', '2026-03-02', 10, null), (4, 10, 50, 504, '1', 5, 'P', 'FT', '2026-03-02', 10, null),
  (5, 10, 50, 505, '1', 5, 'P', 'FT', '2026-03-02', 10, null), (6, 10, 50, 506, '1', 5, 'P', 'EX', '2026-03-02', 10, null),
  (7, 10, 51, 507, '1', 5, 'P', 'FT', '2026-03-02', 10, null), (8, 10, 50, 508, '1', 6, 'P', 'FT', '2026-03-02', 10, null),
  (9, 10, 50, 509, '1', 5, 'P', 'FT', '2026-03-05', 10, null);
insert into nfe (nfenfcod, nfe_infprot_nprot, nfe_infinut_nprot, nfe_infdeneg_nprot) values
  (1, '1', null, null), (2, '2', null, null), (3, '', null, null), (4, '4', '40', null), (5, '5', null, '50'),
  (6, '6', null, null), (7, '7', null, null), (8, '8', null, null), (9, '9', '', '');
)");
        tela.Cliente = 50;
        tela.Servico = 900;
        tela.Listadas = {1};
        tela.DoCreate();
    }

    // Number and jaSelecionada of each row offered.
    QString oferecidas()
    {
        QStringList r;
        TQuery &q = tela.QueryNFIncluir;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("nfnum"))->AsString() + u':' +
                     q.FieldByName(QStringLiteral("jaselecionada"))->AsString();
        r.sort();
        return r.join(u',');
    }

    TFormPVServIncluirNF tela;
};

TEST_F(IncluirNotasServico, OnlyAuthorisedFreeInvoicesOfTheCustomerAreOffered)
{
    struct Caso {
        const char *nome;
        std::function<void()> filtro;
        const char *oferecidas;
    };
    const Caso casos[] = {
        {"any date", [this] { tela.CheckQData->SetChecked(true); }, "501:S,509:N"},
        {"from number 505", [this] { tela.EditNFIni->SetText(QStringLiteral("505")); }, "509:N"},
        {"up to number 505", [this] { tela.EditNFFim->SetText(QStringLiteral("505")); }, "501:S"},
        {"issued on 05/03/2026",
         [this] {
             tela.CheckQData->SetChecked(false);
             tela.DTPIni->SetDate(QDate(2026, 3, 5));
             tela.DTPFim->SetDate(QDate(2026, 3, 5));
         },
         "509:N"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tela.CheckQData->SetChecked(true);
        tela.EditNFIni->SetText(QString());
        tela.EditNFFim->SetText(QString());
        c.filtro();
        tela.bbSelecionarClick(nullptr);
        EXPECT_EQ(oferecidas(), QString::fromLatin1(c.oferecidas));
    }
}

} // namespace
