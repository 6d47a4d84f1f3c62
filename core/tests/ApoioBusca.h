#pragma once
// What the tests of the lookups share: a database with a small table of
// municipalities, a screen with a code field, its search button and two
// description fields, and scripted answers that act in a search form as a
// user would (move to a row and press Enter, or press Esc).

#include "core/EstadoInterface.h"
#include "core/FormBusca.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace apoiobusca {

// Municipalities 1 to 60: a few named ones and "CIDADE <n>" for the rest.
// Code 9 has no name, so it counts as missing for the code validators.
inline void criaMunicipios(const kv::test::TestDatabase &tdb)
{
    tdb.exec("create table tst_mun (muncod integer primary key, mundes varchar(40), munufsigla varchar(2))");
    tdb.exec("insert into tst_mun values (1, 'PORTO ALEGRE', 'RS'), (2, 'CAXIAS DO SUL', 'RS'), "
             "(3, 'SAO PAULO', 'SP'), (5, 'CAMPINAS', 'SP'), (7, 'SANTOS', 'SP'), (9, null, 'SP')");
    tdb.exec("insert into tst_mun select g, 'CIDADE ' || g, 'MG' from generate_series(10, 60) g");
}

// Codes holding characters that mean something to LIKE or to SQL, each
// beside a near twin that only a wildcard or a lost quote would match.
inline void criaTextos(const kv::test::TestDatabase &tdb)
{
    tdb.exec("create table tst_txt (txtcod varchar(60) primary key, txtdes varchar(40))");
    tdb.exec(R"(insert into tst_txt values ('A_B', 'SUBLINHADO'), ('AXB', 'LETRA'), ('A\B', 'BARRA'),
        ('AB', 'JUNTO'), ('50%', 'PORCENTO'), ('500', 'QUINHENTOS'), ('D''AGUA', 'APOSTROFO'),
        ('DAGUA', 'SEM APOSTROFO'), ('SÃO JOÃO', 'ACENTOS'), ('SAO JOAO', 'SEM ACENTOS'),
        ('X''; DROP TABLE TST_TXT; --', 'INJECAO'))");
}

// A key typed into the search form's grid.
inline void teclaNaGrade(kv::FormBusca &f, int qtKey, const QString &texto = {})
{
    kv::test::key(qtKey, Qt::NoModifier, texto, f.DBGridB);
}

// Moves to the row whose field holds the value and presses Enter.
inline kv::ModalAnswer escolhe(const QString &campo, const QVariant &valor)
{
    return kv::ModalAnswer::with<kv::FormBusca>([=](kv::FormBusca &f) {
        TDataSet *ds = f.DBGridB->DataSource()->DataSet();
        ASSERT_TRUE(ds->Locate(campo, valor)) << campo.toStdString();
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    });
}

inline kv::ModalAnswer cancela()
{
    return kv::ModalAnswer::with<kv::FormBusca>(
        [](kv::FormBusca &f) { teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27))); });
}

// Looks at the open search form (its rows, its statement) and cancels it.
inline kv::ModalAnswer olhaECancela(std::function<void(kv::FormBusca &)> olhar)
{
    return kv::ModalAnswer::with<kv::FormBusca>([=](kv::FormBusca &f) {
        olhar(f);
        teclaNaGrade(f, Qt::Key_Escape, QString(QChar(27)));
    });
}

// A screen with a code field, its button, two description fields and a
// field after them.
class TelaCodigo : public TForm
{
public:
    TelaCodigo()
    {
        SetName(QStringLiteral("TelaCodigo"));
        resize(400, 200);
        EditCod = new TEdit(this);
        EditCod->SetName(QStringLiteral("EditCod"));
        EditCod->SetBounds(4, 4, 80, 22);
        bbCod = new TBitBtn(this, QStringLiteral("..."));
        bbCod->SetName(QStringLiteral("bbCod"));
        bbCod->SetBounds(88, 4, 22, 22);
        bbCod->setFocusPolicy(Qt::NoFocus);
        EditDes = new TEdit(this);
        EditDes->SetName(QStringLiteral("EditDes"));
        EditDes->SetBounds(114, 4, 200, 22);
        EditDes->SetReadOnly(true);
        EditUF = new TEdit(this);
        EditUF->SetName(QStringLiteral("EditUF"));
        EditUF->SetBounds(318, 4, 30, 22);
        EditUF->SetReadOnly(true);
        EditProx = new TEdit(this);
        EditProx->SetName(QStringLiteral("EditProx"));
        EditProx->SetBounds(4, 40, 80, 22);
        kv::setTabOrder({EditCod, EditDes, EditUF, EditProx});
    }

    TEdit *EditCod;
    TBitBtn *bbCod;
    TEdit *EditDes;
    TEdit *EditUF;
    TEdit *EditProx;
};

// A database of its own with the municipalities, recorded as vuzov, and the
// program-wide search state as a screen finds it.
struct BancoBusca : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;

    BancoBusca()
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        vuzov = &db;
        LoginUsuario = QStringLiteral("teste");
        criaMunicipios(tdb);
        limpaEstado();
    }
    ~BancoBusca() override
    {
        limpaEstado();
        vuzov = nullptr;
        LoginUsuario.clear();
    }

    static void limpaEstado()
    {
        PesquisaAberta = false;
        OrdemDecrescente = false;
        LembrarCodigo = false;
        CodigoLembrado.clear();
        kv::UltimaColunaBusca = 0;
        kv::UltimaColunaL4 = 0;
        kv::FonteChamadora = nullptr;
    }

    static constexpr const char *buscaMun =
        "select muncod as Codigo, mundes, munufsigla from tst_mun where cast(muncod as varchar(20)) like :0 "
        "order by muncod";
    static constexpr const char *codigoMun = "select mundes, munufsigla from tst_mun where muncod = :0";
};

// BancoBusca with the code-field screen shown and the code field focused.
struct TelaBusca : BancoBusca {
    TelaCodigo *tela = new TelaCodigo;
    QPointer<TelaCodigo> viva = tela;

    // The focus starts outside the code field, as the code field's events
    // are what the tests look at.
    TelaBusca()
    {
        kv::test::showActive(tela);
        tela->EditProx->SetFocus();
        QCoreApplication::processEvents();
    }
    ~TelaBusca() override { delete viva.data(); }

    void focaCodigo()
    {
        tela->EditCod->SetFocus();
        QCoreApplication::processEvents();
    }
    // The screen's focused control (the screen need not be the active window).
    QString focado() const
    {
        QWidget *w = tela->focusWidget();
        return w ? w->objectName() : QString();
    }
};

} // namespace apoiobusca
