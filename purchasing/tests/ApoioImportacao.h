#pragma once
// An import invoice of company 10 as the screen holds it before its save:
// the data module and the service, the header from Alimentos (20) under the
// import operation 60 with two items (rice in boxes of 6, beans in boxes of
// 10), an expense document of 50.00 spread by hand over the items, and two
// instalments. The fixture's operations:
//   60 'IM' import, status 'G', payables, costs, numbered by layout 7
//   61 'AJ' adjustment, status 'G', costs, layout 7
//   62 'EF' import posting no stock, status 'G', payables, layout 7
//   63 'IM' without a print layout
//   64 'DI' customs expenses spread by hand ('P'), payables
//   65 'CT' freight bill, apportioned ('G'), payables
//   66 'IM' import, status 'GC', costs, layout 7
// and from the goods entry's company: 2 'CO' consuming orders ('G'), 3 'DC'
// customer return ('GC'), 7 'CO' accounting only ('C').

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/import/TDMImportacao.h"
#include "purchasing/import/TServicoNFImportacao.h"
#include "purchasing/tests/ApoioEntrada.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace kv::test {

inline const QDateTime AgoraImportacao(QDate(2026, 12, 10), QTime(15, 0));

struct BancoImportacao : BancoEntrada {
    BancoImportacao()
    {
        tdb.exec(R"(
create sequence if not exists seq_cpr10;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr,
                  opnfcv, opnfcped, opnftipoemissaonf, opnfsit, opnf_nao_mov_est, opnftrat) values
  (60, 'IMPORTACAO', 'E', 'IM', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'P', 'A', 'N', 'G'),
  (61, 'AJUSTE DE IMPORTACAO', 'E', 'AJ', 'G', 'NF', 2, 5, 'N', 'S', 'N', 'P', 'A', 'N', 'G'),
  (62, 'IMPORTACAO SEM ESTOQUE', 'E', 'EF', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'P', 'A', 'N', 'G'),
  (63, 'IMPORTACAO SEM LAYOUT', 'E', 'IM', 'G', 'NF', 2, 5, 'S', 'S', 'N', 'P', 'A', 'N', 'G'),
  (64, 'DESPESAS ADUANEIRAS', 'E', 'DI', 'G', 'NF', 2, 5, 'S', 'N', 'N', 'T', 'A', 'N', 'P'),
  (65, 'FRETE INTERNACIONAL', 'E', 'CT', 'G', 'CT', 2, 5, 'S', 'N', 'N', 'T', 'A', 'N', 'G'),
  (66, 'IMPORTACAO CONTABIL', 'E', 'IM', 'GC', 'NF', 2, 5, 'S', 'S', 'N', 'P', 'A', 'N', 'G');
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 7, 100, '2');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values
  (10, 60, 7), (10, 61, 7), (10, 62, 7), (10, 66, 7), (10, 2, 7), (10, 3, 7), (10, 7, 7);
insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 2, 12);
update est set estqtdecompra = 100, estcustocompra = 3 where estempparcod = 10;
select teste_estoque(estempparcod, estprocod, 'estqtde', 0), teste_estoque(estempparcod, estprocod, 'estqtdebloq', 0),
       teste_estoque(estempparcod, estprocod, 'estqtdecont', 0), teste_estoque(estempparcod, estprocod, 'estqtdepend', 0)
  from est where estempparcod = 10;
update conf set conf_critica_tfrete = 'S' where confempparcod = 10;
)");
    }
};

// The invoice on screen.
struct NotaImportacao {
    TDMImportacao dm;
    TServicoNFImportacao servico{QStringLiteral("NOTA FISCAL DE IMPORTACAO [v26.12.01.01]"), &dm};
    // The number of the expense document (one supplier document belongs to
    // one invoice).
    int despesa = 77;

    NotaImportacao()
    {
        dm.Agora = servico.Agora = [] { return AgoraImportacao; };
        carrega(0);
    }
    // The stored invoice, as the screen opens it.
    void carrega(int nfcod)
    {
        dm.QNF.Close();
        dm.QNF.Params[0].SetAsInteger(nfcod);
        AbreTabela(&dm.QNF);
        if (dm.QNF.IsEmpty())
            dm.QNFAfterScroll(&dm.QNF);
    }
    static void define(TDataSet &ds, ColunasTeste colunas) { DefineCampos(ds, colunas); }
    static void linha(TDataSet &ds, ColunasTeste colunas) { LinhaCampos(ds, colunas); }
    // The whole fixture invoice under the operation.
    void nova(int operacao = 60)
    {
        servico.Novo();
        const QDateTime emissao(QDate(2026, 12, 1), QTime(9, 0));
        define(dm.QNF, {{"nfparcod", 20},
                        {"nfopnfcod", operacao},
                        {"nfdtemi", emissao},
                        {"nfdtsai", emissao},
                        {"nfvol", 2},
                        {"nfespecievolume", QStringLiteral("CAIXA")},
                        {"nfnumeracaovolume", QStringLiteral("1-2")},
                        {"nfvlpro", 1000},
                        {"nfbcicms", 1000},
                        {"nfvlicms", 180},
                        {"nfvlfrete", 100},
                        {"nfvl", 1100}});
        dm.AtualizarOperacao();
        linha(dm.QNFI, {{"nfiseq", 1}, {"nfiprocod", 1}, {"nfiuvecod", 11}, {"nfiuvedes", "FARDO 6X5KG"},
                        {"nfiuveun", "FD"}, {"nfiuvemult", 6}, {"nfiqtde", 10}, {"nfivl", 600}, {"nfibcicms", 600},
                        {"nfialiqicms", 18}, {"nfivlicms", 108}, {"nfivlfrete", 60}, {"nfivldespnrat", 30},
                        {"nfiimpdecimportnum", "26/0000123-4"}, {"prodes", "ARROZ"}});
        linha(dm.QNFI, {{"nfiseq", 2}, {"nfiprocod", 2}, {"nfiuvecod", 21}, {"nfiuvedes", "FARDO 10X1KG"},
                        {"nfiuveun", "FD"}, {"nfiuvemult", 10}, {"nfiqtde", 5}, {"nfivl", 400}, {"nfibcicms", 400},
                        {"nfialiqicms", 18}, {"nfivlicms", 72}, {"nfivlfrete", 40}, {"nfivldespnrat", 20},
                        {"nfiimpdecimportnum", "26/0000123-4"}, {"prodes", "FEIJAO"}});
        linha(dm.QNFOD, {{"nfodforparcod", 21}, {"nfodnum", despesa}, {"nfodserie", "1"}, {"nfodopnfcod", 64},
                         {"nfoddemi", QDate(2026, 12, 2)}, {"nfoddsai", QDate(2026, 12, 2)}, {"nfodvc", 50},
                         {"nfodtccod", 1}, {"nfoddvenc", QDate(2027, 1, 5)},
                         {"nfodobs", QStringLiteral("DESPACHANTE")}});
        for (int i = 1; i <= 2; ++i)
            linha(dm.QCPRPg, {{"cprpgtccod", 1}, {"cprpgv", 550}, {"cprpgdvenc", QDate(2027, i, 10)}});
    }
    // The save's refusal, or the empty text.
    QString grava()
    {
        try {
            servico.Gravar(2, 5);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    QString exclui()
    {
        try {
            servico.ExcluirNota();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    int nfcod() const { return dm.QNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(); }
};

} // namespace kv::test
