/*
 * Seeds one database for every CT-e test and swaps the receivable writer for a recording double.
 * The constructor runs the inserts, then points the global receivable hook at gravaTitulo; the
 * destructor clears the hook, so no later test calls into a destroyed fixture. gravaTitulo keeps
 * each title in `titulos` and writes its cpr and cprpg rows through ExecutaSQL, so they join
 * whatever transaction the code under test holds. comoOutraEstacao moves vuzov and
 * TControleTransacao to a second connection for one action, then points both back at `database`,
 * leaving that connection's transaction open. The query helpers read through tdb and return text,
 * so tests compare whole rows as strings.
 */
#pragma once
// What the tests of the program's CT-e share: the session's database with
// company 10 (issuer), two customers (one with a CPF, one with a CNPJ, both
// without state registration), an insurer, the freight operation with its
// invoice numbering (next number 101, series "1"), and CT-e 1 entered ("AA")
// over two invoices of the company, with two instalments. The receivable is
// written by a recording double that inserts cpr and cprpg in the open
// transaction.

#include "core/GanchosReceber.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/tests/ApoioSessao.h"
#include "platform/db/TDatabase.h"

#include <QVariantList>

#include <functional>
#include <vector>

namespace cteappteste {

// Invoice 900's access key, spliced into the nfe insert below; Chave2 is invoice 901's key. Tests
// compare these as opaque strings.
inline const QString Chave1 = QStringLiteral("35260311222333000181550010000009001000009000");
inline const QString Chave2 = QStringLiteral("35260311222333000181550010000009011000009015");

// gtest builds a new fixture for each test, so the seed and the hook are set up again before every
// test.
class CTeAppTest : public kv::test::SessaoTest
{
protected:
    // Subclasses add their own rows in their constructors, which run after this one, so the rows
    // seeded here are already present.
    CTeAppTest()
    {
        // The figures agree with one another: the instalments are 75 + 75 = 150 = ctevl, and the
        // ICMS base is 150 less the 10% reduction = 135, at 12% giving 16.20. elseq starts at 100,
        // and the generation tests expect the CT-e to be numbered 101. setval makes the sequence's
        // next value 2, so a CT-e created later does not collide with the inserted code 1. The
        // quoted names use doubled apostrophes, and customer 21's CEP is stored with punctuation.
        tdb.exec(R"(
insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP'), (3304557, 'RIO DE JANEIRO', 'RJ');
insert into par (parcod, pardes, parfan, parrua, par_end_numero, par_end_complemento, parbai, parcep, parfone,
                 parcnpjcpf, parierg, parmuncod, parpaiscod) values
  (10, 'Transportes D''Avila Ltda', 'D''Avila', 'Rua das Flores', '12-A', 'Sala 3', 'Centro', '01310-100',
   '1133334444', '11222333000181', '110.042.490.114', 3550308, 1058),
  (20, 'Cliente O''Brien', '', 'Rua Cadastro', '99', '', 'Bairro Cad', '20000-000', '', '12345678909', '', 3304557, 1058),
  (21, 'Mercado Sol S.A.', '', '', '', '', '', '', '', '99888777000166', '', 3304557, 1058),
  (30, 'Seguradora Boa', '', '', '', '', '', '', '', '', '', 3550308, 1058);
insert into emp (empparcod, emp_crt) values (10, 3);
insert into cli (cliparcod, cliruaent, clibaient, clicepent, clifoneent, climuncodent) values
  (20, 'Av. Entrega', 'Porto', '20090-003', '2122223333', 3304557),
  (21, 'Rua do Mercado', 'Lapa', '20.230-010', '2144445555', 3304557);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, opnf_cc_id, opnfcpr)
  values (5, 'PRESTACAO DE SERVICO DE TRANSPORTE', 'S', 'CT', 'CTE', 7, 8, 'S');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 5, 3);
insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 3, 100, '1');
insert into tc (tccod, tcdes) values (1, 'BOLETO');
insert into pro (procod, prodes) values (100, 'ARROZ'), (101, 'FEIJAO');
insert into uve (uvecod, uveprocod, uvepesobruto) values (1000, 100, 1.255), (1010, 101, 2.5);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfctecod, nfpesobruto, nfvol, nfnumvol) values
  (900, 10, 20, 900, '1', 1, 0, 3, null),
  (901, 10, 20, 901, '1', 1, 12.345, null, null);
insert into nfe (nfenfcod, nfenfempparcod, nfechave) values (900, 10, ')" + Chave1 + R"('), (901, 10, ')"
                 + Chave2 + R"(');
insert into nfi (nfinfempparcod, nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values
  (10, 900, 100, 1000, 2), (10, 900, 101, 1010, 4), (10, 901, 100, 1000, 10);
insert into cte (ctecod, cteempparcod, ctenum, cteserie, ctesta, ctedtemi, ctedtsai, cteopnfcod, ctemodelo, ctevl,
                 ctecstcod, ctepercredbcicms, ctevlicms, ctebcicms, ctealiqicms, ctecfopcod, ctedestparcod,
                 ctesegparcod, cterespseguro, ctevlmerc)
  values (1, 10, 0, '0', 'AA', '2026-03-05', '2026-03-05', 5, '57', 150.00, 20, 10, 16.20, 135.00, 12, 5353, 20,
          30, 4, 2000.00);
select setval('cte_ctecod_seq', 1);
insert into ctexml (ctexmlctecod) values (1);
insert into cteplpg (cteplpgctecod, cteplpgparc, cteplpgtccod, cteplpgv, cteplpgdtvenc) values
  (1, 1, 1, 75.00, '2026-04-05'), (1, 2, 1, 75.00, '2026-05-05');
)");
        // The hook is a global, so it captures this fixture. The destructor resets it before the
        // fixture's members go away.
        kv::GravaTituloReceberHook = [this](const kv::TituloReceber &t) { return gravaTitulo(t); };
    }
    ~CTeAppTest() override { kv::GravaTituloReceberHook = nullptr; }

    // The double of the receivables' writer: the rows as the title module
    // writes them, on vuzov, in the caller's transaction.
    int gravaTitulo(const kv::TituloReceber &t)
    {
        // The title is recorded before any insert, so `titulos` lists it even when an insert or
        // the forced failure throws later.
        titulos.push_back(t);
        // The code is one past the company's highest cprcod, or 1 when the company has no title.
        // For example, with CancelamentoCTe's title 7 present it would be 8.
        const int codigo =
            RetornaValor(QStringLiteral("select coalesce(max(cprcod), 0) + 1 from cpr where cprempparcod = :0"),
                         t.empresa)
                .toInt();
        // The single emission date fills the issue, entry and competence dates. Money values go in
        // as their string form.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdocnum, "
                                  "cprdocserie, cprprev, cprdemi, cprdlan, cpr_d_competencia, cprvt, cprfunparcod, "
                                  "cprrcaparcod, cprdevparcod, cpr_cart_codigo, cpr_conta_id, cpr_cc_id, "
                                  "cpr_notafiscal, cprctecod) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, "
                                  ":11, :12, :13, :14, :15, :16, :17, :18, :19)"),
                   QVariantList{t.empresa, codigo, t.tipo, t.modulo, t.parceiro, t.documento, t.serie, t.previsao,
                                t.emissao, t.emissao, t.emissao, t.valorTotal.toString(), t.funcionario, t.representante, t.devedor,
                                t.carteira, t.conta, t.centroCusto, t.notaFiscal, t.cte});
        // Each instalment gets one cprpg row under the same title code. Its due date fills both
        // due columns and its collection type fills both type columns.
        for (const kv::ParcelaTituloReceber &p : t.parcelas)
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, "
                                      "cprpgdvenco, cprpgv, cprpgtccod, cprpgtccodo, cprpgsta, cprpgfunparcod, "
                                      "cprpg_d_lanc, cprpg_d_competencia) values (:0, :1, :2, :3, :4, :5, :6, :7, "
                                      ":8, :9, :10, :11)"),
                       QVariantList{t.empresa, codigo, p.numero, p.vencimento, p.vencimento, p.valor.toString(),
                                    p.tipoCobranca, p.tipoCobranca, p.status, p.funcionario, p.lancamento,
                                    p.lancamento});
        // The throw comes after all rows are written, so only a rollback by the caller can remove
        // them. Tests use this to check that nothing is half kept.
        if (falhaAposTitulo)
            throw Exception(QStringLiteral("falha depois do título"));
        return codigo;
    }

    // Runs the action as a second workstation on its own connection, whose
    // transaction stays open until the caller commits `estacao`.
    void comoOutraEstacao(TDatabase &estacao, const std::function<void()> &acao)
    {
        // The second connection goes to the same database that tdb reaches.
        estacao.SetConnectionString(tdb.conninfo());
        estacao.Open();
        // The transaction is left open on purpose: locks taken by the action stay held until the
        // test calls estacao.Commit().
        estacao.StartTransaction();
        // From here until the action returns, ExecutaSQL, RetornaValor and the transaction
        // controller all work on estacao instead of the fixture's own connection.
        vuzov = &estacao;
        TControleTransacao::DefineDatabase(&estacao);
        acao();
        // Pointing both back at `database` lets the rest of the test act as the first workstation
        // while estacao's changes stay uncommitted.
        vuzov = &database;
        TControleTransacao::DefineDatabase(&database);
    }

    // "ctenum|cteserie|ctesta" of CT-e 1.
    QString numeracao(int cte = 1) const
    {
        // concat_ws joins the three columns with '|'. After a successful generation the tests
        // expect "101|1|FT".
        return tdb.scalar(QStringLiteral("select concat_ws('|', ctenum, cteserie, ctesta) from cte where ctecod = %1")
                              .arg(cte));
    }
    QString contagem(const char *tabela) const
    {
        // The table name is appended as given, so callers pass literal table names only.
        return tdb.scalar(QStringLiteral("select count(*) from ") + QLatin1String(tabela));
    }
    // Reads the stored elseq of company 10, which starts at 100.
    QString proximoNumero() const { return tdb.scalar("select elseq from el where elempparcod = 10"); }

    // Every title gravaTitulo received during the test, in the order they arrived.
    std::vector<kv::TituloReceber> titulos;
    // Set by a test to make gravaTitulo throw after writing its rows.
    bool falhaAposTitulo = false;
};

} // namespace cteappteste
