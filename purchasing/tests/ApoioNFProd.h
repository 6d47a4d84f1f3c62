#pragma once
// A rural-producer invoice of company 10 as the screen holds it before its
// save: the data module and the service, the header from Alimentos (20)
// under one of the producer operations, items and instalments keyed through
// the panels. The operations (type 'CP', numbered by layout 8, series "3"):
//   70 status 'G', payables, computes costs
//   71 status 'C', payables, no costs
//   72 status 'GC', no payables, no costs
//   73 status 'G', payables, computes costs, without a print layout
// Ana (101) has function 5; Bruno (102) function 16.

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/producer/TServicoNFProd.h"
#include "purchasing/producer/PaineisNFProd.h"
#include "purchasing/producer/TDMNFProd.h"
#include "purchasing/tests/ApoioEntrada.h"
#include "tests/support/RelogioServidor.h"

#include <QDateTime>
#include <QString>

namespace kv::test {

inline const QDateTime AgoraProdutor(QDate(2026, 12, 10), QTime(15, 0));

struct BancoProdutor : BancoEntrada {
    BancoProdutor()
    {
        tdb.exec(R"(
create sequence if not exists seq_cpr10;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnftrat) values
  (70, 'COMPRA DE PRODUTOR', 'E', 'CP', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'P', 'A', 'N', 'G'),
  (71, 'COMPRA DE PRODUTOR CONTABIL', 'E', 'CP', 'C', 'NF', 2, 5, 'S', 'N', 'S', 'P', 'A', 'N', 'G'),
  (72, 'COMPRA DE PRODUTOR SEM FINANCEIRO', 'E', 'CP', 'GC', 'NF', 2, 5, 'N', 'N', 'N', 'P', 'A', 'N', 'G'),
  (73, 'COMPRA DE PRODUTOR SEM LAYOUT', 'E', 'CP', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'P', 'A', 'N', 'G');
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 8, 500, '3');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 70, 8), (10, 71, 8), (10, 72, 8);
insert into par (parcod, pardes, parfan, parsit, parcnpjcpf, parmuncod) values (102, 'BRUNO GERENTE', 'BRUNO', 'A', '', 1);
insert into fun (funparcod, funempparcod, funfunccod) values (101, 10, 5), (102, 10, 16);
insert into tc (tccod, tcdes) values (2, 'DEPOSITO');
update est set estcre = 20.5, estcustoant = 19 where estempparcod = 10; select teste_estoque(estempparcod, estprocod, 'estqtde', 0), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0), teste_estoque(estempparcod, estprocod, 'estqtdecont', 0) from est where estempparcod = 10;
)");
        FixaRelogio(tdb, QStringLiteral("2026-12-10 15:00:00-03"));
    }
    // The stock figures of the product: managerial, accounting, blocked,
    // last-entry date and quantity, real and previous cost.
    QString estoque(int produto) const
    {
        return noBanco(QStringLiteral("select array_to_string(array[estqtde::text, estqtdecont::text, estqtdebloq::text, "
                                      "estdue::text, estqtdeue::text, estcre::text, estcustoant::text], '|', '-') "
                                      "from est where estprocod = %1 and estempparcod = 10")
                           .arg(produto));
    }
    // The next number of the producer operations' layout.
    QString sequencia() const { return noBanco("select elseq from el where elempparcod = 10 and ellaycod = 8"); }
};

// The invoice on screen.
struct NotaProdutor {
    TDMNFProd dm;
    TServicoNFProd servico{&dm};

    NotaProdutor()
    {
        dm.Agora = [] { return AgoraProdutor; };
        dm.Abre(0);
    }
    void nova(int operacao = 70, int fornecedor = 20)
    {
        dm.QueryNF.Insert();
        dm.QueryNF.FieldByName("nfopnfcod")->SetAsInteger(operacao);
        dm.QueryNF.FieldByName("nfparcod")->SetAsInteger(fornecedor);
        dm.CarregaOperacaoNota(operacao);
        dm.ReabreDependentes();
    }
    // An item through the panel, with total = base (no question).
    void item(const char *produto, const char *embalagem, const char *qtde, const char *mult, const char *total,
              const char *aliquota = "0")
    {
        PainelItemProdutor p{QString::fromLatin1(produto), QString::fromLatin1(embalagem), QStringLiteral("FD"),
                             QString::fromLatin1(qtde), QString::fromLatin1(mult), QString::fromLatin1(total),
                             QString(), QString::fromLatin1(aliquota), QString::fromLatin1(total), QString(), QString(),
                             QString(), QString(), QString(), QString(), QStringLiteral("1102"), QStringLiteral("000")};
        if (ValidaItemProdutor(p) == CampoItemProdutor::Nenhum)
            GravaItemProdutor(dm.QueryNFI, p);
    }
    void parcela(const char *numero, const char *valor, const QDate &vencimento, int cobranca = 1)
    {
        PainelParcelaProdutor p{QString::fromLatin1(numero), QString::number(cobranca), QString::fromLatin1(valor),
                                vencimento.toString(QStringLiteral("dd/MM/yyyy"))};
        if (ValidaParcelaProdutor(p, AgoraProdutor.date()) == CampoParcelaProdutor::Nenhum)
            GravaParcelaProdutor(dm.DsNFPg, p);
    }
    // The fixture invoice: rice (2 bales of 6) for 120.00 at 18 %, beans
    // (1 bale of 10) for 80.00, instalments (typed out of due-date order)
    // that add up to the invoice's 200.00 unless told otherwise.
    void completa(int operacao = 70, const char *segunda = "80,00", const char *primeira = "120,00")
    {
        nova(operacao);
        item("1", "11", "2", "6", "120,00", "18");
        item("2", "21", "1", "10", "80,00");
        if (segunda)
            parcela("1", segunda, QDate(2027, 2, 10));
        if (primeira)
            parcela("2", primeira, QDate(2027, 1, 10), 2);
    }
    QString grava()
    {
        try {
            servico.Gravar();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    int nfcod() const { return dm.QueryNF.FieldByName("nfcod")->AsInteger(); }
};

inline QString ExcluiNotaProdutor(int nfcod)
{
    TDMNFProd dm;
    TServicoNFProd servico{&dm};
    try {
        servico.ExcluirNota(nfcod);
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace kv::test
