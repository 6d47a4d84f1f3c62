#pragma once
// What the product tests share: a database with three companies, two
// suppliers and one product in use (100, packaging 500 "CX" with a barcode,
// supplier 5 principal in company 1), the session in company 1, and a
// product data module ready to fill a new product.

#include "core/Sessao.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/PgResult.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"
#include "registers/TDMProduto.h"
#include "registers/TServicoProdutoBase.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kv::test {

// Three companies, two suppliers and product 100 with its packaging, stock,
// supplier row and bar code; new products numbered from 201.
inline constexpr const char *kMundoProduto = R"(
insert into par (parcod, pardes, parfan) values (1, 'EMPRESA 1', 'E1'), (2, 'EMPRESA 2', 'E2'),
  (3, 'EMPRESA 3', 'E3'), (5, 'FORNECEDOR A', 'FA'), (6, 'FORNECEDOR B', 'FB'), (101, 'ANA', 'ANA');
insert into emp (empparcod, empregtribcod, empaprovcredpiscofins) values (1, 1, 'S'), (2, 1, 'N'), (3, 1, 'N');
update regtrib set regtribaprovcredicms = 'S' where regtribcod = 1;
insert into conf (confempparcod) select 1 where not exists (select 1 from conf where confempparcod = 1);
update conf set conf_usa_dv_kor = 'N', confgerarcodbarauto = 'S', conf_permite_dupli_codbarras = 'N',
  conf_nfe_cof_ref_prod = '0', confpermitirrefduplicada = 'N' where confempparcod = 1;
insert into pro (procod, prodes, prodesreduzida, proref, prodeppcod, promarcascod, proncm) values
  (100, 'REFRIGERANTE COLA 2L', 'REFRI COLA', 'R-100', 1, 1, '22021000');
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvecodbar, uvemult, uvedispfv) values
  (500, 100, 'P', 'CX', 'CX', '7890000000001', 1, 'S');
insert into est (estprocod, estempparcod, estappcod, estcecod, estcstpiscofinscod, estqtdemin,
  estqtdepontoped) values (100, 1, 1, 1, '01', 0, 0);
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpecodproforn, fpemult, fpeqtmaster) values
  (1, 100, 5, 'P', 'A-100', 1, 1);
insert into cb (cbcod, cbprocod, cbtcbdes) values ('111', 100, 'EAN');
select setval('seq_pro', 200);
)";

struct BancoProduto : ::testing::Test, BancoDeTela {
    BancoProduto() : BancoDeTela(QString::fromUtf8(kMundoProduto))
    {
        CodigoEmpresa = 1;
        CodigoUsuario = 101;
        dm = std::make_unique<TDMProduto>(nullptr);
        dm->DataModuleCreate();
        carrega(0);
    }
    ~BancoProduto() override
    {
        dm.reset();
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }

    // Loads a product as the search does.
    void carrega(int procod)
    {
        dm->QPro.Close();
        dm->QPro.Params[0].SetAsInteger(procod);
        dm->QPro.Open();
    }
    static TField *f(TDataSet &ds, const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)); }
    void conf(const char *coluna, const char *valor) const
    {
        tdb.exec(QStringLiteral("update conf set %1 = '%2' where confempparcod = 1")
                     .arg(QLatin1String(coluna), QLatin1String(valor)));
    }

    // A new product as the register's New leaves it, filled with what the
    // save requires: one principal packaging and one principal supplier.
    void novoProduto(const QString &descricao, int fornecedor = 6)
    {
        TServicoCRUDProduto(dm.get()).Novo();
        f(dm->QPro, "prodes")->SetAsString(descricao);
        f(dm->QPro, "prodeppcod")->SetAsInteger(1);
        f(dm->QPro, "promarcascod")->SetAsInteger(1);
        f(dm->QPro, "proncm")->SetAsString(QStringLiteral("22021000"));
        f(dm->QEst, "estappcod")->SetAsInteger(1);
        f(dm->QEst, "estcecod")->SetAsInteger(1);
        f(dm->QEst, "estcstpiscofinscod")->SetAsString(QStringLiteral("01"));
        f(dm->QUVE, "uvetipo")->SetAsString(QStringLiteral("P"));
        f(dm->QUVE, "uvedes")->SetAsString(QStringLiteral("UN"));
        f(dm->QFPE, "fpeforparcod")->SetAsInteger(fornecedor);
        f(dm->QFPE, "fpecodproforn")->SetAsString(QStringLiteral("X-1"));
        f(dm->QFPE, "fpetipo")->SetAsString(QStringLiteral("P"));
        f(dm->QFPE, "fpeqtmaster")->SetAsInteger(1);
    }
    // Runs the action and returns the messages shown (without the login
    // line), answered in turn.
    template <class F>
    static QStringList mensagens(F acao, const QStringList &respostas = {"&OK"})
    {
        ModalScript script;
        for (const QString &r : respostas)
            script.press(r);
        acao();
        QStringList textos;
        for (const auto &s : script.shown())
            textos << s.text.section('\n', 1).remove(QLatin1Char('\r'));
        return textos;
    }
    // The message of what `acao` raises; empty when it passes.
    template <class F>
    static QString recusa(F acao)
    {
        try {
            acao();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    std::unique_ptr<TDMProduto> dm;
};

// Another workstation inside its own save: its statements run at once, and
// its transaction is committed only once this workstation waits on it.
class OutraEstacao
{
public:
    explicit OutraEstacao(const QString &conninfo)
    {
        m_db.SetConnectionString(conninfo);
        m_db.Open();
        m_db.Execute(QStringLiteral("begin"));
    }
    void executa(const QString &sql) { m_db.Execute(sql); }
    void confirmaQuandoAguardada()
    {
        m_thread = std::thread([this] {
            // Bounded, so that a save that never waits cannot hang the run.
            for (int i = 0; i < 5000; ++i) {
                auto r = m_db.Execute(QStringLiteral("select count(*) from pg_locks where not granted"));
                if (QByteArray(r->value(0, 0)) != "0")
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            m_db.Execute(QStringLiteral("commit"));
        });
    }
    ~OutraEstacao()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    TDatabase m_db;
    std::thread m_thread;
};

} // namespace kv::test
