/*
 * Builds the CT-e configuration screen in code, binding the folder, serial number and state edits
 * to DMConfCTe.DsConfCTe so they write straight into the confcte row. FormCreate opens the current
 * company's row and puts it in insert or edit mode. The environment combo is not data-bound: it is
 * filled from confcte_ambiente on open and written back only by bbSalvarClick. Saving posts,
 * applies and commits the row. Cancelling asks first, then discards the pending changes.
 */
#include "dfe/cte/app/TFormCTeConfig.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// The order is the mapping: index 0 is stored as code 1 and index 1 as code 2, in both FormCreate
// and bbSalvarClick.
const QStringList ambientesCTe{QStringLiteral("Producão"), QStringLiteral("Homologação")};
// The UF combo is data-bound, so the chosen text itself is stored in confcte_nfe_uf.
const QStringList ufsCTe{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                         "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

} // namespace

TFormCTeConfig::TFormCTeConfig(QWidget *parent)
    : TFormBase(parent)
    , DMConfCTe(this)
{
    SetName(QStringLiteral("FormCTeConfig"));
    SetCaption(QStringLiteral("Configurações de CTe"));
    SetKeyPreview(true);
    SetWidth(520);
    SetHeight(330);

    PageControl1 = new TPageControl(this);
    PageControl1->SetBounds(4, 4, 510, 250);
    TabArquivos = new TTabSheet(PageControl1, QStringLiteral("Diretórios/Arquivos"));
    TabCertificados = new TTabSheet(PageControl1, QStringLiteral("Certificados"));

    auto *rotuloXml = new TLabel(TabArquivos, QStringLiteral("Arquivos Xml"));
    rotuloXml->SetBounds(8, 8, 200, 16);
    EditArquivosXml = new TDBEdit(TabArquivos);
    EditArquivosXml->SetName(QStringLiteral("EditArquivosXml"));
    EditArquivosXml->SetBounds(8, 26, 440, 22);
    EditArquivosXml->SetDataSource(&DMConfCTe.DsConfCTe);
    EditArquivosXml->SetDataField(QStringLiteral("confcte_dir_arq_xml"));
    SpeedButton2 = new TButton(TabArquivos, QStringLiteral("..."));
    SpeedButton2->SetBounds(452, 26, 28, 22);
    SpeedButton2->OnClick = [this](TObject *s) { SpeedButton2Click(s); };

    auto *certificado = new TGroupBox(TabCertificados, QStringLiteral("Certificado"));
    certificado->SetBounds(4, 4, 496, 110);
    auto *rotuloSerie = new TLabel(certificado, QStringLiteral("Número de Série"));
    rotuloSerie->SetBounds(8, 18, 200, 16);
    EditNumeroSerie = new TDBEdit(certificado);
    EditNumeroSerie->SetName(QStringLiteral("EditNumeroSerie"));
    EditNumeroSerie->SetBounds(8, 36, 220, 22);
    EditNumeroSerie->SetDataSource(&DMConfCTe.DsConfCTe);
    EditNumeroSerie->SetDataField(QStringLiteral("confcte_cert_num_serie"));
    LabelInstrucoes = new TLabel(certificado,
                                 QStringLiteral("Informe o número de série do certificado\n"
                                                "Disponível no Internet Explorer no menu\n"
                                                "Ferramentas - Opções da Internet - Conteúdo \n"
                                                "Certificados - Exibir - Detalhes - Número do certificado\n"
                                                "É necessario retirar os espaços em branco \n"
                                                "e as letras para maiúsculo"));
    LabelInstrucoes->SetBounds(236, 14, 256, 92);

    auto *webService = new TGroupBox(TabCertificados, QStringLiteral("WebService"));
    webService->SetBounds(4, 118, 496, 100);
    auto *rotuloAmbiente = new TLabel(webService, QStringLiteral("Selecione o Ambiente de Destino:"));
    rotuloAmbiente->SetBounds(8, 18, 220, 16);
    cbAmbiente = new TComboBox(webService);
    cbAmbiente->SetName(QStringLiteral("cbAmbiente"));
    cbAmbiente->SetBounds(8, 36, 200, 22);
    cbAmbiente->SetItems(ambientesCTe);
    auto *rotuloUF = new TLabel(webService, QStringLiteral("Selecione UF de Destino:"));
    rotuloUF->SetBounds(240, 18, 200, 16);
    cbUF = new TDBComboBox(webService);
    cbUF->SetName(QStringLiteral("cbUF"));
    cbUF->SetBounds(240, 36, 80, 22);
    cbUF->SetItems(ufsCTe);
    cbUF->SetDataSource(&DMConfCTe.DsConfCTe);
    cbUF->SetDataField(QStringLiteral("confcte_nfe_uf"));

    bbFechar = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbFechar->SetBounds(330, 264, 88, 28);
    bbFechar->OnClick = [this](TObject *s) { bbFecharClick(s); };
    bbSalvar = new TBitBtn(this, QStringLiteral("&Salvar"));
    bbSalvar->SetBounds(424, 264, 88, 28);
    bbSalvar->OnClick = [this](TObject *s) { bbSalvarClick(s); };

    // Once the constructor has run, later code assumes every control above exists.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormCTeConfig::~TFormCTeConfig() = default;

void TFormCTeConfig::FormCreate(TObject *)
{
    PageControl1->SetActivePage(TabArquivos);
    DMConfCTe.Abrir(CodigoEmpresa);
    TQuery &q = DMConfCTe.QConfCTe;
    // A company without a configuration row gets a new one, so the first save inserts and later
    // saves update.
    if (q.IsEmpty())
        q.Append();
    else
        q.Edit();
    // The stored code is trimmed before matching. For example, " 2 " becomes "2" and selects index
    // 1. Any other value leaves the combo empty (-1).
    const QString ambiente = q.FieldByName(QStringLiteral("confcte_ambiente"))->AsString().trimmed();
    cbAmbiente->SetItemIndex(ambiente == QLatin1String("1") ? 0 : ambiente == QLatin1String("2") ? 1 : -1);
}

void TFormCTeConfig::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Zeroing Key consumes Escape so it goes no further. Closing then takes the same
        // confirmation path as the Cancelar button.
        Key = 0;
        bbFecharClick(Sender);
    }
}

void TFormCTeConfig::SpeedButton2Click(TObject *)
{
    EscolheDiretorio(EditArquivosXml);
}

void TFormCTeConfig::bbSalvarClick(TObject *)
{
    TQuery &q = DMConfCTe.QConfCTe;
    try {
        // After a failed save the query may already be back in edit mode, so Edit is called only
        // when it is not inserting or editing.
        if (q.State() != dsInsert && q.State() != dsEdit)
            q.Edit();
        TField *ambiente = q.FieldByName(QStringLiteral("confcte_ambiente"));
        // With no environment selected (-1), the stored code is left as it was.
        if (cbAmbiente->ItemIndex() == 0)
            ambiente->SetAsInteger(1);
        else if (cbAmbiente->ItemIndex() == 1)
            ambiente->SetAsInteger(2);
        q.Post();
        // Post only changes the cached row. ApplyUpdates sends it to the database, and
        // CommitUpdates clears the cache once that succeeds.
        q.ApplyUpdates();
        q.CommitUpdates();
    } catch (const std::exception &e) {
        // The library's exceptions carry their own message text. Any other exception falls back to
        // what(), read as UTF-8.
        const auto *k = dynamic_cast<const kv::BaseException *>(&e);
        Mensagem(k ? k->message() : QString::fromUtf8(e.what()), 4);
        // Reopening edit mode keeps the typed values on screen, so the user can correct them and
        // save again without the form closing.
        if (q.Active() && q.State() != dsInsert && q.State() != dsEdit)
            q.Edit();
        return;
    }
    // A modal caller receives mrOk as the sign that the configuration was saved.
    if (isModal())
        SetModalResult(mrOk);
    else
        Close();
}

void TFormCTeConfig::bbFecharClick(TObject *)
{
    // The form closes only when Mensagem returns 6. Otherwise the form and its unsaved edits stay
    // as they are.
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != 6)
        return;
    TQuery &q = DMConfCTe.QConfCTe;
    if (q.Active()) {
        // Cancel drops the row being edited, and CancelUpdates drops any cached changes not yet
        // applied. Both are skipped if the query never opened.
        q.Cancel();
        q.CancelUpdates();
    }
    Close();
}
