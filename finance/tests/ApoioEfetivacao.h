#pragma once
// What the settlement tests share, over the receivables tests' database
// (company 10, user 101, registers 1 closed up to 10/03/2026 and 2 up to
// 20/03/2026, customer 50, account 1 revenue, 2 expense, cost centre 3), the
// server's clock stopped at 25/03/2026 14:30:
//   collection types 11 BONIFICACAO (cancelled at once), 12 A VISTA
//   (written off and posted), 13 BOLETO (left for collection), 14 CHEQUE
//   (written off and posted, bank data required), 15 DEVOLUCAO (return
//   credit, written off), 16 CREDITO (written off, not posted);
//   the outgoing operation 301, the driver 70 and loading 900 of company 10;
//   the company's change account 2.
// Nota(), Titulo() and Parcela() add delivered invoices with their
// receivables; ListaParcelas and ListaDocumentos are the two lists the
// settlement services read, as the settlement screen holds them.

#include "finance/tests/ApoioReceber.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"
#include "tests/support/RelogioServidor.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace kv::test {

struct BancoEfetivacao : BancoReceber {
    BancoEfetivacao()
    {
        FixaRelogio(tdb, QStringLiteral("2026-03-25 14:30:00-03"));
        tdb.exec(R"(insert into par (parcod, pardes, parfan) values (51, 'CLIENTE CINQUENTA E UM', 'CINQUENTA E UM'),
                      (60, 'RCA SESSENTA', 'SESSENTA'), (70, 'MOTORISTA SETENTA', 'SETENTA');
                    update par set parfan = 'CINQUENTA' where parcod = 50;
                    insert into cli (cliparcod) values (50), (51);
                    insert into rca (rcaparcod) values (60);
                    insert into mot (motparcod) values (70);
                    insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values (3, '1', 'VENDAS', 1);
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tcpublica) values
                      (11, 'BONIFICACAO', 'BN', 'N', 'N', 'S', 'S'), (12, 'A VISTA', 'DH', 'S', 'S', 'N', 'S'),
                      (13, 'BOLETO', 'BO', 'N', 'N', 'N', 'S'), (14, 'CHEQUE', 'CH', 'S', 'S', 'N', 'S'),
                      (15, 'DEVOLUCAO', 'DC', 'S', 'N', 'N', 'S'), (16, 'CREDITO', 'CC', 'S', 'N', 'N', 'N');
                    insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnf_conta_id) values
                      (301, 'VENDA', 'S', 'VE', 'NF', 'G', 1);
                    insert into car (carcod, carempparcod, carnum, carsta, carmotparcod, carcadhorario, carobs) values
                      (900, 10, 1, 'AT', 70, '2026-03-20 08:00', 'ENTREGA CENTRO');
                    update conf set confcontatroco = 2 where confempparcod = 10;)");
    }

    // A delivered invoice of company 10 on the loading, numbered as its
    // code, series "1", of the value, with the return credit still to use.
    void Nota(int codigo, const char *valor, int cliente = 50, const char *credito = "0", int carregamento = 900) const
    {
        tdb.exec(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdemi, "
                                "nfdtemi, nfvl, nfvc, nfcarcod, nftccod, nfvlcreddevol) values (%1, 10, %3, %1, '1', 301, "
                                "'FT', '2026-03-20', '2026-03-20 09:00', %2, %2, %5, 13, %4)")
                     .arg(codigo)
                     .arg(QLatin1String(valor))
                     .arg(cliente)
                     .arg(QLatin1String(credito))
                     .arg(carregamento));
    }
    // A receivable title of the invoice (kind NF), on account 1 and cost
    // centre 3.
    void Titulo(int codigo, int nota, int cliente = 50) const
    {
        tdb.exec(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, "
                                "cprdevparcod, cprrcaparcod, cpr_conta_id, cpr_cc_id, cpr_cart_codigo, cpr_notafiscal, "
                                "cprdemi, cprnfcod) values (10, %1, 'CRC', %3, %2, '1', %3, 60, 1, 3, 1, '%2', "
                                "'2026-03-20', %2)")
                     .arg(codigo)
                     .arg(nota)
                     .arg(cliente));
    }
    // An open instalment of the title: due 20/04/2026, "n/3", of the
    // collection type; `extra` sets more columns ("cprpgbancod = 1").
    void Parcela(int titulo, int numero, const char *valor, int cobranca, const char *extra = nullptr) const
    {
        tdb.exec(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgdvenco, "
                                "cprpgv, cprpgdescv, cprpgtccod, cprpgsta, cprpgparc, cprpgnumdoc, "
                                "cprpg_d_competencia) values (10, %1, %2, '2026-04-20', '2026-04-20', %3, 0, %4, 'A', "
                                "'%2/3', 'NF%1-%2', '2026-03-20')")
                     .arg(titulo)
                     .arg(numero)
                     .arg(QLatin1String(valor))
                     .arg(cobranca));
        if (extra)
            tdb.exec(QStringLiteral("update cprpg set %1 where cprpgcprempparcod = 10 and cprpgcprcod = %2 and "
                                    "cprpgcod = %3")
                         .arg(QLatin1String(extra))
                         .arg(titulo)
                         .arg(numero));
    }

    // The documents with their status, "<doc> <status> <value> <type>", in
    // code order.
    QString Documentos() const
    {
        return noBanco("select coalesce(string_agg(concat_ws(' ', docsta, docv::float8, doctccod), ' | ' order by "
                       "doccod), '') from doc where doccod > 1000");
    }
    // The instalments' statuses, "1/1A 1/2E".
    QString Parcelas() const
    {
        return noBanco("select string_agg(cprpgcprcod || '/' || cprpgcod || cprpgsta, ' ' order by cprpgcprcod, "
                       "cprpgcod) from cprpg");
    }
    // What a refused or undone settlement must leave as it was.
    QString Tudo() const
    {
        return Parcelas() + QLatin1Char('|') + Documentos() + QLatin1Char('|')
               + noBanco("select concat_ws(' ', (select count(*) from docs), (select count(*) from cde), (select "
                         "count(*) from cxmv), (select count(*) from cxmvs), (select count(*) from clicred), (select "
                         "string_agg(nfcod || ':' || coalesce(nfefetusuparcod, 0) || ':' || "
                         "coalesce(nfvlcreddevol, 0)::float8, ',' order by nfcod) from nf))");
    }
};

// The instalments list of the settlement: the open instalments of every
// title, in title and instalment order, marked in `check`. Marks live in the
// list only (cached, nothing written).
struct ListaParcelas {
    TQuery q;
    TUpdateSQL us;
    TDataSource ds;

    explicit ListaParcelas(TDatabase *banco = vuzov)
    {
        q.SetDatabase(banco);
        q.SQL.SetText(QStringLiteral(
            "select cast('' as char(1)) as check, cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgtccod, cprpgv, "
            "cprpgdescv, cprpgdvenc, cprpgdvenco, cprpgdpag, cprpgnumdoc, cprpgbancod, cprpgag, cprpgcc, cprpgnn, "
            "cprpg_arq_remessa, cprdevparcod, cprrcaparcod, cprtipo, cprdemi, cprdocnum, cpr_cart_codigo, cpr_conta_id, "
            "cpr_cc_id, cast(cprdocnum || '-' || cprdocserie || '/' || cprpgcod as varchar(20)) as parcela from cprpg "
            "join cpr on cprcod = cprpgcprcod and cprempparcod = cprpgcprempparcod where cprpgsta = 'A' order by "
            "cprpgcprcod, cprpgcod"));
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        ds.SetDataSet(&q);
        q.Open();
    }
    // Marks the instalments given (title, instalment), paid on 24/03/2026.
    void Marca(std::initializer_list<std::pair<int, int>> parcelas)
    {
        for (const auto &[titulo, numero] : parcelas) {
            bool achou = false;
            for (q.First(); !q.Eof(); q.Next())
                if (q.FieldByName(QStringLiteral("cprpgcprcod"))->AsInteger() == titulo
                    && q.FieldByName(QStringLiteral("cprpgcod"))->AsInteger() == numero) {
                    q.Edit();
                    q.FieldByName(QStringLiteral("check"))->SetAsString(QStringLiteral("X"));
                    q.FieldByName(QStringLiteral("cprpgdpag"))->SetAsDateTime(QDateTime(QDate(2026, 3, 24), QTime()));
                    q.Post();
                    achou = true;
                }
            if (!achou)
                throw std::runtime_error("instalment not listed");
        }
    }
};

// The documents typed to replace the instalments: `doc` rows opened empty,
// inserted through the update object by all their columns.
struct ListaDocumentos {
    TQuery q;
    TUpdateSQL us;
    TDataSource ds;

    explicit ListaDocumentos(TDatabase *banco = vuzov)
    {
        q.SetDatabase(banco);
        q.SQL.SetText(QStringLiteral("select doc.*, cast('' as varchar(4)) as tctdoc from doc where doccod = 0"));
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        ds.SetDataSet(&q);
        q.Open();
        QStringList colunas;
        for (TField *f : q.Fields())
            if (f->FieldName() != QLatin1String("tctdoc"))
                colunas << f->FieldName();
        kv::DefineAtualizacao(us, QStringLiteral("doc"), colunas,
                              {QStringLiteral("docempparcod"), QStringLiteral("doccod")});
    }
    // One typed document of customer 50 on account 1 and cost centre 3, due
    // 25/04/2026; `extra` sets more fields ({"doctroco", "5"}).
    void Documento(int cobranca, const char *valor,
                   std::initializer_list<std::pair<const char *, const char *>> extra = {})
    {
        q.Append();
        const auto define = [this](const char *campo, const QVariant &v) {
            q.FieldByName(QString::fromLatin1(campo))->SetValue(v);
        };
        define("docempparcod", 10);
        define("doccod", 0);
        define("docbordcod", 0);
        define("doctipo", QStringLiteral("CRC"));
        define("docsta", QStringLiteral("LA"));
        define("docdvenc", QDate(2026, 4, 25));
        define("docv", Decimal::fromString(QString::fromLatin1(valor)).toVariant());
        define("docdesc", 0);
        define("doctccod", cobranca);
        define("docnum", QStringLiteral("DOC") + QString::number(q.RecordCount() + 1));
        define("docdevparcod", 50);
        define("doc_conta_id", 1);
        define("doc_cc_id", 3);
        define("docdlan", QDateTime(QDate(2026, 3, 25), QTime(14, 30)));
        // Amounts as exact decimals, the rest as typed.
        for (const auto &[campo, v] : extra) {
            const QString texto = QString::fromLatin1(v);
            Decimal d;
            define(campo, QByteArray(campo).startsWith("doc") && Decimal::tryParse(texto, &d)
                                  && q.FieldByName(QString::fromLatin1(campo))->DataType() != ftString
                              ? d.toVariant()
                              : QVariant(texto));
        }
        q.Post();
    }
};

} // namespace kv::test
