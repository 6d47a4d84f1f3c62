/*
 * Builds the locality form on kv::FormCadastroCRUD, with TDMLocalidade as the data module. Four
 * code edits (municipality, praça, route and price book) each get a lookup. All four lookups share
 * one provider, RetornaSQL, which picks statements by the sending edit and the kind requested. On
 * each record change the form refills the description boxes with one statement and reapplies the
 * button state. Saving first confirms the code edit that has focus and then asks the controller to
 * save. Copy duplicates the shown row together with its description boxes.
 */
#include "registers/TFormLoc.h"

#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMLocalidade.h"

#include <QApplication>

TFormLoc *FormLoc = nullptr;

TFormLoc::TFormLoc(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormLoc"));
    SetCaption(QStringLiteral("Manutenção de Localidades"));
    PanelCodigo->SetCaption(QStringLiteral("LOCALIDADES"));
    resize(640, 360);
    DBEditDes = EditRotulado(QStringLiteral("locdes"), 10, 10, 400, QStringLiteral("Descrição"));
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    (new TCompCtrl(DBEditDes))->AceitarMaiusculasSemAcento();

    // Helper for the four code edits, which share column and width and differ only in field, name,
    // label, length and y. Labels go through fromUtf8 because they carry accents.
    auto codigo = [this](const char *campo, const char *nome, const char *rotulo, int tamanho, int y) {
        TDBEdit *e = EditRotulado(QString::fromLatin1(campo), 10, y, 80, QString::fromUtf8(rotulo));
        e->SetName(QString::fromLatin1(nome));
        e->SetMaxLength(tamanho);
        return e;
    };
    // Code rows are 46 pixels apart: edits at y 56, 102, 148 and 194, with their button and boxes
    // 18 lower at 74, 120, 166 and 212.
    DBEditMun = codigo("locmuncod", "DBEditMun", "Município", 9, 56);
    bbCidade = BotaoLista("bbCidade", "Listagem de Municípios", 94, 74);
    EditMunDes = EditDescricao("EditMunDes", 122, 74, 300);
    EditMunUf = EditDescricao("EditMunUf", 426, 74, 40);
    DBEditPrac = codigo("locpraccod", "DBEditPrac", "Praça", 6, 102);
    bbPrac = BotaoLista("bbPrac", "Listagem de Praças", 94, 120);
    EditPracDes = EditDescricao("EditPracDes", 122, 120, 300);
    DBEditRota = codigo("locrotacod", "DBEditRota", "Rota", 6, 148);
    bbRota = BotaoLista("bbRota", "Listagem de Rotas", 94, 166);
    EditRotaDes = EditDescricao("EditRotaDes", 122, 166, 300);
    DBEditLP = codigo("loclpcod", "DBEditLP", "Livro de Preços", 6, 194);
    bbLP = BotaoLista("bbLP", "Listagem do Livro de Preços", 94, 212);
    EditLPDes = EditDescricao("EditLPDes", 122, 212, 300);
    // MaxLength allows three characters for the sequence and five for the distance.
    DBEditSeq = EditRotulado(QStringLiteral("locseq"), 10, 240, 60, QStringLiteral("Sequência"));
    DBEditSeq->SetName(QStringLiteral("DBEditSeq"));
    DBEditSeq->SetMaxLength(3);
    (new TCompCtrl(DBEditSeq))->AceitarDigitos();
    DBEditDist = EditRotulado(QStringLiteral("locdist"), 80, 240, 80, QStringLiteral("Distância(km)"));
    DBEditDist->SetName(QStringLiteral("DBEditDist"));
    DBEditDist->SetMaxLength(5);
    (new TCompCtrl(DBEditDist))->AceitarDigitos();

    // One provider serves all four lookups, and RetornaSQL tells them apart by Sender.
    const TProvedorSQL provedor = [this](QObject *s, quint8 t, QString &sql) { RetornaSQL(s, t, sql); };
    new TCriadorLookup(DBEditPrac, {EditPracDes}, bbPrac, provedor);
    new TCriadorLookup(DBEditMun, {EditMunDes, EditMunUf}, bbCidade, provedor);
    new TCriadorLookup(DBEditLP, {EditLPDes}, bbLP, provedor);
    new TCriadorLookup(DBEditRota, {EditRotaDes}, bbRota, provedor);

    FocoBusca = DBEditDes;
    // The five texts give the description field, the phrase naming a locality, the search
    // statement, the plural title and the full listing statement.
    Textos = {QStringLiteral("locdes"), QStringLiteral("a Localidade"),
              QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes"),
              QStringLiteral("Localidades"), QStringLiteral("select loccod,locdes from loc order by locdes")};
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
    // The buttons are re-evaluated with the unchanged state because TemRegistro can change on a
    // record change without any state change.
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) {
        MostraDescricoes(d->FieldByName(QStringLiteral("loccod"))->Value());
        MudouEstado(estadoAtual);
    };
}

TFormLoc::~TFormLoc() = default;

kv::ModuloCadastroSimples *TFormLoc::CriarModulo()
{
    DMLocalidade = new TDMLocalidade(this);
    return DMLocalidade;
}

void TFormLoc::RetornaSQL(QObject *Sender, quint8 Tipo, QString &SQL)
{
    // Kind 1 returns the by-code statement. Any other kind gets the search statement. A Sender
    // other than the four edits leaves SQL as it was.
    const bool porCodigo = Tipo == 1;
    if (Sender == DBEditPrac)
        SQL = porCodigo ? QStringLiteral("select pracdes from prac where praccod = :0")
                        : QStringLiteral("select praccod,pracdes from prac where pracdes like :0 order by pracdes");
    else if (Sender == DBEditMun)
        SQL = porCodigo ? QStringLiteral("select mundes,munufsigla from mun where muncod=:0;")
                        : QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes");
    else if (Sender == DBEditLP)
        SQL = porCodigo ? QStringLiteral("select lpdes from lp where lpcod=:0;")
                        : QStringLiteral("select lpcod,lpdes from lp where lpdes like :0 order by lpdes");
    else if (Sender == DBEditRota)
        SQL = porCodigo ? QStringLiteral("select rotades from rota where rotacod=:0;")
                        : QStringLiteral("select rotacod,rotades from rota where rotades like :0 order by rotades");
}

void TFormLoc::tbGravarClick(TObject *)
{
    try {
        // When one of the code edits still holds focus, its code is confirmed through the same
        // statements before saving. Focus anywhere else goes straight to Gravar.
        QWidget *foco = QApplication::focusWidget();
        if (foco == DBEditPrac || foco == DBEditMun || foco == DBEditLP || foco == DBEditRota)
            ConfereCodigo(foco, [this](QObject *s, quint8 t, QString &sql) { RetornaSQL(s, t, sql); });
        Controle()->Gravar();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormLoc::tbCopiarClick(TObject *)
{
    // The code is the record's own integer, never typed text.
    DuplicaRegistro(&DMLocalidade->DsLoc, {EditPracDes, EditMunDes, EditMunUf, EditLPDes, EditRotaDes},
                    QStringLiteral("select * from loc where loccod=") +
                        QString::number(DMLocalidade->QueryLoc.FieldByName(QStringLiteral("loccod"))->AsInteger()));
}

void TFormLoc::MudouEstado(TEstadoTela estado)
{
    // TemRegistro is asked only when Controle() is non-null. Otherwise temRegistro is false, which
    // keeps copy disabled.
    HabilitaBotoesLocalidade(estado != tetConsulta, Controle() && Controle()->TemRegistro());
}

void TFormLoc::MostraDescricoes(const QVariant &loccod)
{
    // Returns one row of five subselects; a code with no match yields null in its column. The
    // column order matches the five boxes passed below.
    PreencherPorSQL(QStringLiteral("Select        (select pracdes from prac where praccod=locpraccod) as pracdes,       "
                                   "(select mundes from mun where muncod=locmuncod) as mundes,       (select munufsigla "
                                   "from mun where muncod=locmuncod) as munufsigla,       (select lpdes from lp where "
                                   "lpcod=loclpcod) as lpdes,       (select rotades from rota where rotacod=locrotacod) "
                                   "From loc where loccod = :0"),
                    loccod, {EditPracDes, EditMunDes, EditMunUf, EditLPDes, EditRotaDes});
}

void TFormLoc::HabilitaBotoesLocalidade(bool editando, bool temRegistro)
{
    for (TBitBtn *b : {bbPrac, bbCidade, bbLP, bbRota})
        b->SetEnabled(editando);
    // Copy needs consultation and a shown record. For example, editando false with temRegistro
    // true enables it, while editando true disables it regardless.
    tbCopiar->SetEnabled(!editando && temRegistro);
}
