#pragma once
// The base of every printed form of a fiscal document: printer, preview,
// copies, margins, logo, footer texts, PDF folder and name, and the number
// formats of quantities, unit values and tax rates.

#include "platform/util/TRURoComponent.h"

#include <QString>

enum TDetFormato { tdetInteger, tdetMascara };

// Decimals of the numbers in the item grid: by count, or by mask.
class TCasasDecimais : public TRURoComponent
{
public:
    explicit TCasasDecimais(TRURoComponent *AOwner = nullptr);

    TDetFormato Formato = tdetInteger;
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");
    QString MaskAliquota = QStringLiteral(",0.00");

    // Clamped to 0..4.
    int qCom() const { return m_qCom; }
    void SetqCom(int valor);
    // Clamped to 0..10.
    int vUnCom() const { return m_vUnCom; }
    void SetvUnCom(int valor);
    // Clamped to 0..4.
    int Aliquota() const { return m_aliquota; }
    void SetAliquota(int valor);

private:
    int m_qCom = 2;
    int m_vUnCom = 2;
    int m_aliquota = 2;
};

// Position, size and fitting of an expanded logo.
class TExpandeLogoMarcaConfig : public TRURoComponent
{
public:
    explicit TExpandeLogoMarcaConfig(TRURoComponent *AOwner = nullptr);

    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

class TRURoDFeReport : public TRURoComponent
{
public:
    explicit TRURoDFeReport(TRURoComponent *AOwner = nullptr);
    ~TRURoDFeReport() override;

    QString Impressora;
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    bool UsaSeparadorPathPDF = false;
    QString Logo;
    // Footer credit line.
    QString Sistema = QStringLiteral("Kelvora");
    QString Usuario;
    QString Site;
    QString Email;
    bool ExpandeLogoMarca = false;
    bool AlterarEscalaPadrao = false;
    // Pixels per inch.
    int NovaEscala = 96;
    bool FormularioContinuo = false;
    // The invoice being printed, counted from 0; set by a layout that
    // prints a list.
    int IndiceImpressao = 0;

    // Negative values are ignored.
    int NumCopias() const { return m_numCopias; }
    void SetNumCopias(int valor);

    // A name with a folder moves the folder to PathPDF; ".pdf" is added to
    // a name without extension; an empty value changes nothing.
    QString NomeDocumento() const { return m_nomeDocumento; }
    void SetNomeDocumento(const QString &valor);
    // The program folder + "pdf/" when empty; with UsaSeparadorPathPDF, the
    // document's sub-folder added.
    QString GetPathPDF();
    // A value with a file name keeps its folder and passes the name to
    // SetNomeDocumento.
    void SetPathPDF(const QString &valor);
    // The PDF file(s) of the last PDF operation.
    QString ArquivoPDF() const { return m_arquivoPDF; }

    double MargemInferior() const { return m_margemInferior; }
    void SetMargemInferior(double v) { m_margemInferior = v; }
    double MargemSuperior() const { return m_margemSuperior; }
    void SetMargemSuperior(double v) { m_margemSuperior = v; }
    double MargemEsquerda() const { return m_margemEsquerda; }
    void SetMargemEsquerda(double v) { m_margemEsquerda = v; }
    double MargemDireita() const { return m_margemDireita; }
    void SetMargemDireita(double v) { m_margemDireita = v; }

    TExpandeLogoMarcaConfig *ExpandeLogoMarcaConfig() const { return m_expandeLogoMarcaConfig; }
    TCasasDecimais *CasasDecimais() const { return m_casasDecimais; }

    // The PDF folder of the document being printed; the base leaves it.
    virtual QString SubPastaPDF(const QString &pasta);
    // Decimals only when the value has a fraction or they are asked for.
    virtual QString FormatarQuantidade(double valor, bool SempreComDecimais = true);
    virtual QString FormatarValorUnitario(double valor);
    virtual QString FormatarAliquota(double valor);

protected:
    void SetArquivoPDF(const QString &valor) { m_arquivoPDF = valor; }

private:
    int m_numCopias = 1;
    QString m_nomeDocumento;
    QString m_pathPDF;
    QString m_arquivoPDF;
    double m_margemInferior = 8;
    double m_margemSuperior = 8;
    double m_margemEsquerda = 6;
    double m_margemDireita = 5.1;
    TExpandeLogoMarcaConfig *m_expandeLogoMarcaConfig;
    TCasasDecimais *m_casasDecimais;
};

namespace kv {
class Decimal;
// The mask of n decimals: "0" below 1, else "," + "0." + n zeros.
QString mascaraDecimais(int casas);
// The number under a mask with "," as decimal and "." as thousands
// separator, whatever the system settings; an empty mask is ",0.00".
QString formatarMascaraBR(double valor, const QString &mascara);
QString formatarMascaraBR(const Decimal &valor, const QString &mascara);
} // namespace kv
