/*
 * Queries a CNPJ web service and shows the JSON reply in a column of read-only edits. The
 * kResultados table ties each edit, reached through a pointer to member, to its object name, its
 * hint and its JSON member. The constructor walks the table to create and place the edits, and the
 * query handler walks it again in the same order to fill them. The import button only sets
 * Importar and closes with mrOk. Esc closes the form without setting it.
 */
#include "registers/TFormConsultaCNPJReceita2.h"

#include "core/Mensagem.h"
#include "core/RotinasTexto.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ConsultaEndereco.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace consultacnpj {

// Each row describes one result edit. Because the edit is a pointer to member, the same table both
// creates the widget and later finds it to set its text.
struct Resultado {
    TEdit *TFormConsultaCNPJReceita2::*edit;
    const char *nome;
    const char *dica;
    const char *membro;
};

// The row order sets the top-to-bottom order of the edits. It also sets the index pairing used
// when bbComsultarClick fills them.
const Resultado kResultados[] = {
    {&TFormConsultaCNPJReceita2::Edit_Inscricao, "Edit_Inscricao", "NÚMERO DE INSCRIÇÃO", "cnpj"},
    {&TFormConsultaCNPJReceita2::Edit_Nome, "Edit_Nome", "NOME EMPRESARIAL", "nome"},
    {&TFormConsultaCNPJReceita2::Edit_Fantasia, "Edit_Fantasia", "TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)",
     "fantasia"},
    {&TFormConsultaCNPJReceita2::Edit_Endereco, "Edit_Endereco", "LOGRADOURO", "logradouro"},
    {&TFormConsultaCNPJReceita2::Edit_Numero, "Edit_Numero", "NÚMERO", "numero"},
    {&TFormConsultaCNPJReceita2::Edit_Complemento, "Edit_Complemento", "COMPLEMENTO", "complemento"},
    {&TFormConsultaCNPJReceita2::Edit_Cep, "Edit_Cep", "CEP", "cep"},
    {&TFormConsultaCNPJReceita2::Edit_Bairro, "Edit_Bairro", "BAIRRO/DISTRITO", "bairro"},
    {&TFormConsultaCNPJReceita2::Edit_Minicipio, "Edit_Minicipio", "MUNICÍPIO", "municipio"},
    {&TFormConsultaCNPJReceita2::Edit_UF, "Edit_UF", "UF", "uf"},
    {&TFormConsultaCNPJReceita2::Edit_Fone, "Edit_Fone", "TELEFONE", "telefone"},
    {&TFormConsultaCNPJReceita2::Edit_email, "Edit_email", "ENDEREÇO ELETRÔNICO", "email"},
    {&TFormConsultaCNPJReceita2::Edit_Situacao, "Edit_Situacao", "SITUAÇÃO CADASTRAL", "situacao"},
    {&TFormConsultaCNPJReceita2::Edit_DtSituacao, "Edit_DtSituacao", "DATA DA SITUAÇÃO CADASTRAL", "data_situacao"},
    {&TFormConsultaCNPJReceita2::Edit_DtAbertura, "Edit_DtAbertura",
     "COMPROVANTE DE INSCRIÇÃO E DE SITUAÇÃO CADASTRAL DATA DE ABERTURA", "abertura"},
};

// A member that is present must be a string; a missing one reads as "".
QString membro(const QJsonObject &objeto, const char *nome)
{
    // A key that is absent comes back as undefined, and JSON null is treated the same way. Both
    // read as an empty string.
    const QJsonValue v = objeto.value(QLatin1String(nome));
    if (v.isUndefined() || v.isNull())
        return QString();
    // A number, boolean, array or object throws. This stops the whole fill before any edit
    // changes.
    if (!v.isString())
        throw kv::BaseException(QStringLiteral("membro não textual"));
    return v.toString();
}

} // namespace consultacnpj

TFormConsultaCNPJReceita2::TFormConsultaCNPJReceita2(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormConsultaCNPJReceita2"));
    SetCaption(QStringLiteral("Consulta CNPJ"));
    resize(620, 560);
    PanelTitulo = new TPanel(this, QStringLiteral("CONSULTA CNPJ RECEITA FEDERAL"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->setGeometry(0, 0, 620, 30);

    Edit_CNPJ = new TEdit(this);
    Edit_CNPJ->SetName(QStringLiteral("Edit_CNPJ"));
    Edit_CNPJ->setGeometry(8, 40, 160, 22);
    bbComsultar = new TBitBtn(this);
    bbComsultar->SetName(QStringLiteral("bbComsultar"));
    bbComsultar->SetCaption(QStringLiteral("Consultar"));
    bbComsultar->SetHint(QStringLiteral("Consultar CNPJ na Receita Federal"));
    bbComsultar->setGeometry(176, 40, 100, 24);
    // Result rows start at y 72 and step 28 pixels each. With 15 rows the import button lands at
    // 72 + 15 × 28 + 4 = 496, inside the 560-pixel window.
    int y = 72;
    for (const auto &r : consultacnpj::kResultados) {
        auto *e = new TEdit(this);
        e->SetName(QString::fromLatin1(r.nome));
        e->SetHint(QString::fromUtf8(r.dica));
        e->SetReadOnly(true);
        e->setGeometry(8, y, 600, 22);
        // The new edit is stored into the header's named field through the member pointer.
        this->*r.edit = e;
        y += 28;
    }
    BitBtn1 = new TBitBtn(this);
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    BitBtn1->SetCaption(QStringLiteral("Importar dados da Receita"));
    BitBtn1->setGeometry(8, y + 4, 200, 26);

    bbComsultar->OnClick = [this](TObject *s) { bbComsultarClick(s); };
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };
    // Key preview lets the form see Esc before the focused edit does.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE) {
            // Zeroing the key consumes it before the form closes.
            k = 0;
            Close();
        }
    };
}

TFormConsultaCNPJReceita2::~TFormConsultaCNPJReceita2() = default;

void TFormConsultaCNPJReceita2::bbComsultarClick(TObject *)
{
    // The typed text goes through SoDigitos before it is appended to the URL path and checked for
    // length.
    const QString cnpj = SoDigitos(Edit_CNPJ->Text());
    try {
        // The request goes to the service base address, followed by /v1/cnpj/ and the digits.
        const QByteArray corpo = kv::ConsultaHttp(kv::EnderecoServico(kv::kServicoCNPJ) + QStringLiteral("/v1/cnpj/")
                                                      + cnpj,
                                                  {{"Content-Type", "text/html"}, {"Accept", "text/html, */*"}});
        // An empty or whitespace-only body gives a connection warning and returns without an
        // exception.
        if (corpo.trimmed().isEmpty()) {
            Mensagem(QStringLiteral("Não foi possível obter resposta da ReceitaWS. Verifique a conexão."), 4);
            return;
        }
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
        // A parse error, or valid JSON that is not an object such as an array, is thrown and
        // reported by the generic catch.
        if (erro.error != QJsonParseError::NoError || !doc.isObject())
            throw kv::BaseException(QStringLiteral("resposta não é um objeto JSON"));
        const QJsonObject objeto = doc.object();
        // The status comparison ignores case. A missing status reads as empty and is not treated
        // as an error.
        if (consultacnpj::membro(objeto, "status").compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
            Mensagem(QStringLiteral("Erro na consulta: ") + consultacnpj::membro(objeto, "message"), 4);
            return;
        }
        // The length check comes after the reply. A service error message is therefore shown in
        // place of the local warning. With 13 digits and a reply that is not an error, this
        // warning appears and no edit changes.
        if (cnpj.size() != 14) {
            Mensagem(QStringLiteral("CNPJ inválido. Verifique os dados informados."), 4);
            return;
        }
        // All values are collected first, so a non-text member throws before any edit has been
        // overwritten.
        QStringList valores;
        for (const auto &r : consultacnpj::kResultados)
            valores << consultacnpj::membro(objeto, r.membro);
        // The index i pairs each value with the kResultados row it was read from.
        for (qsizetype i = 0; i < valores.size(); ++i)
            (this->*consultacnpj::kResultados[i].edit)->SetText(valores[i]);
    } catch (const std::exception &) {
        Mensagem(QStringLiteral("Erro ao consultar CNPJ/CPF. Verifique se os dados estão corretos ou tente novamente"
                                " mais tarde."),
                 4);
    }
}

void TFormConsultaCNPJReceita2::BitBtn1Click(TObject *)
{
    // Nothing is copied here. The caller reads Importar after the modal result to decide whether
    // to take the edits.
    Importar = true;
    SetModalResult(mrOk);
}
