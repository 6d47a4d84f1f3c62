/*
 * Tests the shared data module base against a real test database using two small modules, a
 * document and its instalments. Each module sets its select and update statements and its fields,
 * and the base derives table, key, sequence and listing statements from them. The tests follow a
 * row through Inserir, field defaults, key assignment, required-field checks, observer events and
 * Gravar. The document module saves its instalments from GravarDependentes, so master and details
 * commit or roll back together. The last tests check how saving behaves inside an operation's
 * transaction opened with TControleTransacao.
 */
#include "core/TDataModuleBase.h"

#include "core/tests/ApoioTelas.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "tests/support/QtPrinters.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// An instalment module: rows of one document, saved by their master.
class TDMParcelaTeste : public TDataModuleBase
{
public:
    explicit TDMParcelaTeste(QObject *dono) : TDataModuleBase(dono)
    {
        // :0 is bound by Abrir to a document key, so each open loads one document's instalments.
        Q.SQL.SetText("select * from parcela_teste where pcdoccod = :0 order by pcnum");
        US.InsertSQL.SetText("insert into parcela_teste (pccod, pcdoccod, pcnum, pcvalor)\n"
                             "values (:pccod, :pcdoccod, :pcnum, :pcvalor)");
        // The key fields are derived from the :OLD_ parameters of this statement, as the first
        // test shows with a compound key.
        US.ModifySQL.SetText("update parcela_teste set pcnum = :pcnum, pcvalor = :pcvalor where pccod = :OLD_pccod");
        US.DeleteSQL.SetText("delete from parcela_teste where pccod = :OLD_pccod");
        Q.AddField("pccod", ftInteger);
        Q.AddField("pcdoccod", ftInteger);
        Q.AddField("pcnum", ftInteger);
        Q.AddField("pcvalor", ftCurrency);
    }
};

// A document module that saves its instalments inside its own transaction.
class TDMDocumentoTeste : public TDataModuleBase
{
public:
    explicit TDMDocumentoTeste(QObject *dono) : TDataModuleBase(dono)
    {
        Q.SQL.SetText("select * from documento_teste where doccod = :0 order by docdes");
        US.InsertSQL.SetText("insert into documento_teste(doccod, docdes, docvalor, docemissao)\n"
                             "values (:doccod, :docdes, :docvalor, :docemissao)");
        US.ModifySQL.SetText("update documento_teste set docdes = :docdes\nwhere doccod = :OLD_doccod");
        US.DeleteSQL.SetText("delete from documento_teste where doccod = :OLD_doccod");
        Q.AddField("doccod", ftInteger);
        // Required and labelled, so an empty description fails with a message that quotes
        // "Descrição".
        TField *des = Q.AddField("docdes", ftString, fkData, 40);
        des->SetRequired(true);
        des->SetDisplayLabel("Descrição");
        Q.AddField("docvalor", ftCurrency);
        Q.AddField("docemissao", ftDate);
    }
    // Filled by each test; each module listed here is saved after this one inside the same save.
    std::vector<TDataModuleBase *> dependentes;

protected:
    // The master-detail test expects pcdoccod = 100, so this runs after the master got its key
    // from its sequence. New instalments start with pcdoccod 0, because Inserir zeroes numeric
    // fields.
    void GravarDependentes() override
    {
        for (TDataModuleBase *d : dependentes) {
            TField *chave = d->Q.FieldByName("pcdoccod");
            d->Q.First();
            while (!d->Q.Eof()) {
                // Rows that already carry a document key are left alone, so saving twice never
                // moves an instalment.
                if (chave->AsInteger() <= 0) {
                    d->Q.Edit();
                    chave->SetAsInteger(Q.FieldByName("doccod")->AsInteger());
                    d->Q.Post();
                }
                d->Q.Next();
            }
            // An exception thrown here escapes the master's Gravar. The rollback test relies on
            // this, and on every module staying pending.
            d->Gravar(false);
        }
    }
};

// Records each event name in the order the module calls it, so a test can compare the whole
// sequence.
class ObservadorTeste : public IObservadorDataModule
{
public:
    void AoMudarEstado(TDataSource *) override { eventos << "estado"; }
    void AntesDeGravar(TDataSet *) override { eventos << "antes de gravar"; }
    void AposGravar(TDataSet *) override { eventos << "apos gravar"; }
    void AposRolar(TDataSet *) override { eventos << "rolar"; }
    QStringList eventos;
};

struct DataModule : ::testing::Test, kv::test::BancoDeTela {
    QObject dono;

    DataModule()
    {
        // Starting points 100 and 500 keep generated keys apart from the seeded keys 1 to 3 and
        // the explicit key 40.
        tdb.exec("create sequence seq_documento_teste start 100");
        tdb.exec("create sequence seq_parcela_teste start 500");
        tdb.exec("create table documento_teste (doccod integer primary key, docdes varchar(40) not null, "
                 "docvalor numeric(12,2), docemissao date)");
        // The check on pcvalor lets a test force a failed save by posting a negative value.
        tdb.exec("create table parcela_teste (pccod integer primary key, "
                 "pcdoccod integer not null references documento_teste, pcnum integer, "
                 "pcvalor numeric(12,2) check (pcvalor > 0))");
        // The count checks of "3" and "4" assume these three seeded rows.
        tdb.exec("insert into documento_teste values (1, 'ALUGUEL', 10, '2025-01-10'), (2, 'ENERGIA', 20, null), "
                 "(3, 'AGUA', 30, null)");
    }
    QString noBanco(const char *sql) const { return BancoDeTela::noBanco(QString::fromLatin1(sql)); }
    // Inserts and posts one instalment with a comma-decimal value such as "50,00". pcdoccod keeps
    // the zero Inserir gave it, to be filled when the master is saved.
    static void parcela(TDataModuleBase *m, int num, const char *valor)
    {
        m->Inserir();
        m->Q.FieldByName("pcnum")->SetAsInteger(num);
        m->Q.FieldByName("pcvalor")->SetAsString(valor);
        m->Q.Post();
    }
};

TEST_F(DataModule, DerivesTableKeysSequenceFieldsAndStatements)
{
    auto *doc = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    EXPECT_EQ(doc->objectName(), "");
    EXPECT_EQ(doc->Tabela, "documento_teste");
    EXPECT_EQ(doc->CamposChave, QStringList{"doccod"});
    EXPECT_EQ(doc->Sequencia, "seq_documento_teste");
    EXPECT_EQ(doc->CampoChave, "doccod");
    EXPECT_EQ(doc->CampoDescricao, "docdes");
    // Built from the derived key and description fields and ordered by the description.
    EXPECT_EQ(doc->SqlListagem, "select doccod,docdes from documento_teste order by docdes");
    EXPECT_EQ(doc->SqlBusca, "select doccod,docdes from documento_teste where docdes like :0 order by docdes");

    // A compound key gives its names in the order written.
    auto *outro = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    outro->US.ModifySQL.SetText("update x set a = :a where k1 = :OLD_k1 and k2 = :OLD_k2");
    // Derivation runs again after the statement is replaced. Here it reads k1 and k2 from :OLD_k1
    // and :OLD_k2.
    outro->Derivar();
    EXPECT_EQ(outro->CamposChave, (QStringList{"k1", "k2"}));
}

TEST_F(DataModule, OpensWithParametersOrAReplacedCondition)
{
    auto *doc = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    doc->Abrir(2);
    EXPECT_EQ(doc->Q.FieldByName("docdes")->AsString(), "ENERGIA");

    // The condition replaces the designed one and its order clause.
    doc->AbrirComFiltro("docvalor >= :0 and docvalor <= :1", QVariantList{15, 30});
    // The designed where and order clauses are cut off, which leaves two spaces before the new
    // condition. Bound to 15 and 30, it matches the values 20 and 30, so two rows.
    EXPECT_EQ(doc->Q.SQL.Text(), "select * from documento_teste  where docvalor >= :0 and docvalor <= :1");
    EXPECT_EQ(doc->Q.RecordCount(), 2);
    doc->Abrir(1);
    // Abrir puts back the designed text saved in SqlProjeto.
    EXPECT_EQ(doc->Q.SQL.Text(), doc->SqlProjeto);
    EXPECT_EQ(doc->Q.FieldByName("docdes")->AsString(), "ALUGUEL");

    doc->Q.SQL.SetText("select * from documento_teste where doccod in (:0, :1, :2) order by doccod");
    // Values bind by position to :0, :1 and :2, so all three rows load whatever order they are
    // given in.
    doc->AbrirComParametros(QVariantList{3, 1, 2});
    EXPECT_EQ(doc->Q.RecordCount(), 3);
}

TEST_F(DataModule, NewRowStartsAtZeroAndGetsTheNextKeyOnlyWhenZero)
{
    auto *doc = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    // No document has key 0, so this opens an empty set to insert into.
    doc->Abrir(0);
    doc->Inserir();
    EXPECT_EQ(doc->Q.FieldByName("doccod")->AsInteger(), 0);
    EXPECT_FALSE(doc->Q.FieldByName("docvalor")->IsNull());
    EXPECT_EQ(doc->Q.FieldByName("docvalor")->AsInteger(), 0);
    EXPECT_TRUE(doc->Q.FieldByName("docemissao")->IsNull());
    EXPECT_EQ(doc->Q.FieldByName("docdes")->AsString(), "");
    doc->Q.FieldByName("docdes")->SetAsString("TELEFONE");
    EXPECT_TRUE(doc->Gravar(false));
    // The zero key was replaced by the sequence's first value, 100.
    EXPECT_EQ(noBanco("select docdes from documento_teste where doccod = 100"), "TELEFONE");

    doc->Inserir();
    // A key set before saving is kept instead of being replaced from the sequence.
    doc->Q.FieldByName("doccod")->SetAsInteger(40);
    doc->Q.FieldByName("docdes")->SetAsString("INTERNET");
    EXPECT_TRUE(doc->Gravar(false));
    EXPECT_EQ(noBanco("select docdes from documento_teste where doccod = 40"), "INTERNET");
}

TEST_F(DataModule, RequiredFieldsFailTheSaveOrThePost)
{
    auto *doc = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    doc->Abrir(0);
    doc->Inserir();
    // Gravar reports the failure through its result and Mensagens rather than throwing. The row
    // stays in insert state, so the user can correct it.
    EXPECT_FALSE(doc->Gravar(false));
    EXPECT_EQ(doc->Mensagens, QStringList{"É obrigatório o preenchimento do campo \"Descrição\""});
    EXPECT_EQ(doc->Q.State(), dsInsert);
    try {
        doc->Q.Post();
        ADD_FAILURE() << "posted without a description";
    } catch (const TExcecaoDataSet &e) {
        EXPECT_EQ(e.message(), "É obrigatório o preenchimento do campo \"Descrição\"");
    }
    EXPECT_EQ(noBanco("select count(*) from documento_teste"), "3");
}

TEST_F(DataModule, TheObserverHearsTheSaveTwiceAndTheScrollWhenAsked)
{
    auto *doc = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    ObservadorTeste observador;
    doc->Observador = &observador;
    doc->Abrir(1);
    doc->Editar();
    doc->Editar();  // already editing: nothing more
    doc->Q.FieldByName("docdes")->SetAsString("ALUGUEL SALA");
    observador.eventos.clear();
    EXPECT_TRUE(doc->Gravar(true));
    // Gravar(true) adds the scroll event at the end; the after-save event arrives twice.
    EXPECT_EQ(observador.eventos,
              (QStringList{"antes de gravar", "estado", "apos gravar", "apos gravar", "rolar"}));
    EXPECT_EQ(noBanco("select docdes from documento_teste where doccod = 1"), "ALUGUEL SALA");
}

TEST_F(DataModule, MasterAndTwoInstalmentsAreSavedInOneTransaction)
{
    auto *doc = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    auto *parcelas = kv::CriaDataModule<TDMParcelaTeste>(doc);
    doc->dependentes = {parcelas};
    doc->Abrir(0);
    parcelas->Abrir(0);
    doc->Inserir();
    doc->Q.FieldByName("docdes")->SetAsString("COMPRA A PRAZO");
    parcela(parcelas, 1, "50,00");
    parcela(parcelas, 2, "50,00");

    EXPECT_TRUE(doc->Gravar(false));
    EXPECT_EQ(noBanco("select count(*) from parcela_teste where pcdoccod = 100"), "2");
    // Instalment keys come from their own sequence in insert order: 500, 501.
    EXPECT_EQ(noBanco("select string_agg(pccod::text, ',' order by pcnum) from parcela_teste"), "500,501");
    // In PostgreSQL every row written by one transaction carries that transaction's xmin, so a
    // single distinct value shows the master and both instalments were committed together.
    EXPECT_EQ(noBanco("select count(distinct xmin::text) from (select xmin from documento_teste where doccod = 100 "
                      "union all select xmin from parcela_teste) t"),
              "1");
    EXPECT_FALSE(doc->Q.UpdatesPending());
    EXPECT_FALSE(parcelas->Q.UpdatesPending());
    // No operation owns a transaction once the save has finished.
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

TEST_F(DataModule, AFailingInstalmentRollsBackTheMasterAndKeepsEverythingPending)
{
    auto *doc = kv::CriaDataModule<TDMDocumentoTeste>(&dono);
    auto *boas = kv::CriaDataModule<TDMParcelaTeste>(doc);
    auto *ruins = kv::CriaDataModule<TDMParcelaTeste>(doc);
    doc->dependentes = {boas, ruins};
    doc->Abrir(0);
    boas->Abrir(0);
    ruins->Abrir(0);
    doc->Inserir();
    doc->Q.FieldByName("docdes")->SetAsString("COMPRA A PRAZO");
    parcela(boas, 1, "50,00");
    parcela(ruins, 2, "-1,00");  // refused by the table's check

    // The master row and the good instalment were written, then undone when the bad instalment
    // failed.
    EXPECT_ANY_THROW(doc->Gravar(false));
    EXPECT_EQ(noBanco("select count(*) from documento_teste"), "3");
    EXPECT_EQ(noBanco("select count(*) from parcela_teste"), "0");
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    // The instalments that went through before the failure are pending too.
    EXPECT_TRUE(doc->Q.UpdatesPending());
    EXPECT_TRUE(boas->Q.UpdatesPending());
    EXPECT_TRUE(ruins->Q.UpdatesPending());

    // Corrected, the same changes are saved once.
    ruins->Q.First();
    ruins->Q.Edit();
    ruins->Q.FieldByName("pcvalor")->SetAsString("50,00");
    ruins->Q.Post();
    EXPECT_TRUE(doc->Gravar(false));
    // One new document and two instalments: the good instalment from the failed attempt was not
    // written twice.
    EXPECT_EQ(noBanco("select count(*) from documento_teste"), "4");
    EXPECT_EQ(noBanco("select count(*) from parcela_teste"), "2");
    EXPECT_FALSE(boas->Q.UpdatesPending());
    EXPECT_FALSE(ruins->Q.UpdatesPending());
}

// Modules saved inside an operation's own transaction take part in it: the
// operation's rollback makes each drop what it wrote or still held pending
// and read its rows again; a commit leaves them as saved.
TEST_F(DataModule, AnOperationsRollbackMakesItsModulesReadAgain)
{
    auto *gravada = kv::CriaDataModule<TDMParcelaTeste>(&dono);
    auto *falha = kv::CriaDataModule<TDMParcelaTeste>(&dono);
    gravada->Abrir(1);
    falha->Abrir(1);
    const auto doDocumento = [](TDMParcelaTeste *m, int num, const char *valor) {
        m->Inserir();
        m->Q.FieldByName("pcdoccod")->SetAsInteger(1);
        m->Q.FieldByName("pcnum")->SetAsInteger(num);
        m->Q.FieldByName("pcvalor")->SetAsString(valor);
        m->Q.Post();
    };
    // Only its address is used. The same address must be passed to start, undo and confirm the
    // operation.
    const char operacao = 0;
    TControleTransacao::IniciarTransacao(&operacao);
    doDocumento(gravada, 1, "50,00");
    // Inside the operation the save succeeds and clears pending changes, even though nothing is
    // committed yet.
    EXPECT_TRUE(gravada->Gravar(false));
    EXPECT_FALSE(gravada->Q.UpdatesPending());
    doDocumento(falha, 2, "-1,00");  // refused by the table's check
    // The failure leaves falha's changes pending, while gravada's are already written in the open
    // transaction.
    EXPECT_ANY_THROW(falha->Gravar(false));
    EXPECT_TRUE(falha->Q.UpdatesPending());
    TControleTransacao::DesfazerTransacao(&operacao);

    EXPECT_EQ(noBanco("select count(*) from parcela_teste"), "0");
    // After the undo, both modules hold no pending changes and stay open, reloaded from a table
    // that is empty again.
    for (TDMParcelaTeste *m : {gravada, falha}) {
        EXPECT_FALSE(m->Q.UpdatesPending());
        EXPECT_TRUE(m->Q.Active());
        EXPECT_EQ(m->Q.RecordCount(), 0);
    }

    // Repeated and committed, each row is written once and stays.
    TControleTransacao::IniciarTransacao(&operacao);
    doDocumento(gravada, 1, "50,00");
    EXPECT_TRUE(gravada->Gravar(false));
    TControleTransacao::ConfirmarTransacao(&operacao);
    EXPECT_EQ(noBanco("select count(*) from parcela_teste"), "1");
    EXPECT_EQ(gravada->Q.RecordCount(), 1);
}

} // namespace
